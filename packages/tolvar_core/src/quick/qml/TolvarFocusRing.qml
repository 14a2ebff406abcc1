import QtQuick
import Tolvar

// Where the keys go: a ring in the primary colour around the focused control, in both themes. A
// control shows it when the keyboard brought the focus (Tab, a shortcut), a list or other item
// whenever it holds the focus. Put it inside the control, or beside it with `target` set.
Rectangle {
    id: ring

    property Item target: parent
    readonly property bool shown: !!target && target.enabled && target.visible
                                  && (target.visualFocus !== undefined ? target.visualFocus : target.activeFocus)

    objectName: "focusRing"
    anchors.fill: target
    visible: shown
    color: "transparent"
    radius: 6
    border.width: 2
    border.color: TolvarStyle.primary
    z: 100
}
