import QtQuick
import Tolvar

// One label and value line of the detail card: the label is shown whole (up to most of the line) and
// the value takes the rest, on one line, cut with an ellipsis.
Item {
    id: line

    property string label
    property string value
    /// The value identifies a device, a person, a place or a moment.
    property bool alert: false

    height: Math.max(labelText.implicitHeight, valueText.implicitHeight) + 4
    Accessible.role: Accessible.StaticText
    Accessible.name: label + ": " + value

    Text {
        id: labelText
        objectName: "label"
        anchors { left: parent.left; verticalCenter: parent.verticalCenter }
        width: Math.min(implicitWidth, line.width * 0.6)
        text: line.label
        color: TolvarStyle.outline
        font.pixelSize: TolvarStyle.bodySmall.size
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    Text {
        id: valueText
        objectName: "value"
        anchors { left: labelText.right; leftMargin: 12; right: parent.right; verticalCenter: parent.verticalCenter }
        horizontalAlignment: Text.AlignRight
        text: line.value
        color: line.alert ? TolvarStyle.error : TolvarStyle.contentOnSurface
        font.pixelSize: TolvarStyle.bodySmall.size
        font.weight: 600
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
