import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolvar

// One run option under the mode choice: a dense check box whose label wraps. The state decides the
// check mark, never the click itself.
CheckBox {
    id: option

    property bool selected
    signal toggledTo(bool on)

    checked: selected
    padding: 4
    topPadding: 2
    bottomPadding: 2
    Accessible.role: Accessible.CheckBox
    Accessible.name: text
    onClicked: {
        toggledTo(!selected)
        checked = Qt.binding(() => option.selected)
    }

    TolvarFocusRing {}

    contentItem: Text {
        leftPadding: option.indicator.width + option.spacing
        text: option.text
        color: TolvarStyle.contentOnSurface
        font.pixelSize: TolvarStyle.bodyMedium.size
        wrapMode: Text.Wrap
        verticalAlignment: Text.AlignVCenter
    }
}
