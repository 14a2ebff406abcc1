import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolvar

// One dense radio option with a title and a muted subtitle.
RadioButton {
    id: option

    property string value
    property string title
    property string subtitle
    /// Whether the work list's mode is this option's; the state decides, never the click itself.
    property bool selected
    signal chosen(string value)

    text: title  // also places the indicator at the start
    Accessible.role: Accessible.RadioButton
    Accessible.name: title
    Accessible.description: subtitle
    checked: selected
    autoExclusive: false
    padding: 4
    topPadding: 6
    bottomPadding: 6
    onClicked: {
        chosen(value)
        checked = Qt.binding(() => option.selected)
    }

    TolvarFocusRing {}

    contentItem: ColumnLayout {
        spacing: 2
        // The indicator sits at the left; the texts start after it.
        Layout.leftMargin: 0
        Text {
            Layout.fillWidth: true
            leftPadding: option.indicator.width + option.spacing
            text: option.title
            color: TolvarStyle.contentOnSurface
            font.pixelSize: TolvarStyle.bodyMedium.size
            wrapMode: Text.Wrap
        }
        Text {
            Layout.fillWidth: true
            leftPadding: option.indicator.width + option.spacing
            text: option.subtitle
            color: TolvarStyle.outline
            font.pixelSize: TolvarStyle.bodySmall.size
            wrapMode: Text.Wrap
        }
    }
}
