import QtQuick
import QtQuick.Controls
import Tolvar

// A compact icon button with a tooltip, tinted from the theme; disabled buttons fade as in Material 3.
ToolButton {
    id: control

    property string tooltip
    property real iconSize: 24
    property color iconColor: TolvarStyle.contentOnSurfaceVariant
    /// No tooltip while true: a menu the button opened would be covered by it.
    property bool tooltipSuppressed: false

    implicitWidth: iconSize + 16
    implicitHeight: iconSize + 16
    padding: 8
    display: AbstractButton.IconOnly
    icon.width: iconSize
    icon.height: iconSize
    icon.color: enabled ? iconColor : Qt.rgba(TolvarStyle.contentOnSurface.r, TolvarStyle.contentOnSurface.g, TolvarStyle.contentOnSurface.b, 0.38)
    text: tooltip  // read by screen readers
    Accessible.name: tooltip
    Accessible.role: Accessible.Button

    TolvarFocusRing { radius: height / 2 }

    TolvarToolTip {
        objectName: "tooltip"
        visible: control.hovered && control.tooltip.length > 0 && !control.tooltipSuppressed
        delay: 500
        text: control.tooltip
    }
}
