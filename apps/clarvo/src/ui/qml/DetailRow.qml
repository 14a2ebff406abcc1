import QtQuick
import Tolvar

// One label and value line of the detail card: the label takes the free width, the value keeps to
// one line and is cut with an ellipsis.
Item {
    id: line

    property string label
    property string value

    height: Math.max(labelText.implicitHeight, valueText.implicitHeight) + 4

    Text {
        id: labelText
        anchors { left: parent.left; right: valueText.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
        text: line.label
        color: TolvarStyle.outline
        font.pixelSize: TolvarStyle.bodySmall.size
        elide: Text.ElideRight
    }
    Text {
        id: valueText
        objectName: "value"
        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
        width: Math.min(implicitWidth, line.width * 0.7)
        text: line.value
        color: TolvarStyle.contentOnSurface
        font.pixelSize: TolvarStyle.bodySmall.size
        font.weight: 600
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
