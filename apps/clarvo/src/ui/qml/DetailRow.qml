import QtQuick
import QtQuick.Layouts
import Tolvar

// One label and value line of the detail card.
RowLayout {
    property string label
    property string value

    Layout.fillWidth: true
    Layout.rightMargin: 8
    spacing: 12
    Text {
        Layout.fillWidth: true
        text: parent.label
        color: TolvarStyle.outline
        font.pixelSize: TolvarStyle.bodySmall.size
    }
    Text {
        objectName: "value"
        Layout.maximumWidth: parent.width * 0.7
        text: parent.value
        color: TolvarStyle.onSurface
        font.pixelSize: TolvarStyle.bodySmall.size
        font.weight: 600
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
