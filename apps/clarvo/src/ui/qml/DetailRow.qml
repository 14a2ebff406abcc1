import QtQuick
import QtQuick.Controls
import Tolvar

// One label and value line of the detail card: the label is shown whole (up to most of the line) and
// the value takes the rest, on one line cut with an ellipsis, or wrapped over a few lines. A cut
// value shows whole in a tooltip.
Item {
    id: line

    property string label
    property string value
    /// The value identifies a device, a person, a place or a moment.
    property bool alert: false
    /// The value may take up to three lines.
    property bool wrap: false

    height: Math.max(labelText.implicitHeight, valueText.height) + 4
    // One line of the card's list, read as one.
    Accessible.role: Accessible.ListItem
    Accessible.name: label + ": " + value

    Text {
        id: labelText
        objectName: "label"
        anchors { left: parent.left; top: parent.top; topMargin: 2 }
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
        anchors { left: labelText.right; leftMargin: 12; right: parent.right; top: parent.top; topMargin: 2 }
        horizontalAlignment: Text.AlignRight
        text: line.value
        color: line.alert ? TolvarStyle.error : TolvarStyle.contentOnSurface
        font.pixelSize: TolvarStyle.bodySmall.size
        font.weight: 600
        wrapMode: line.wrap ? Text.WrapAtWordBoundaryOrAnywhere : Text.NoWrap
        elide: Text.ElideRight
        maximumLineCount: line.wrap ? 3 : 1
    }
    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered && (valueText.truncated || labelText.truncated)
    ToolTip.text: line.label + "\n" + line.value
    ToolTip.delay: 600
}
