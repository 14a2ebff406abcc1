import QtQuick
import Tolvar

// A transient message at the bottom of the window, shown for the usual four seconds.
Rectangle {
    id: bar

    property real maxWidth: 600
    property alias text: label.text
    readonly property int displayMs: 4000

    function show(message) {
        label.text = message
        opacity = 1
        hideTimer.restart()
    }

    visible: opacity > 0
    opacity: 0
    width: Math.min(maxWidth, label.implicitWidth + 32)
    height: label.implicitHeight + 28
    radius: 4
    color: TolvarStyle.inverseSurface
    Behavior on opacity { NumberAnimation { duration: 150 } }

    Text {
        id: label
        objectName: "snackText"
        anchors { fill: parent; leftMargin: 16; rightMargin: 16 }
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        color: TolvarStyle.inverseOnSurface
        font.pixelSize: TolvarStyle.bodyMedium.size
    }
    Timer {
        id: hideTimer
        interval: bar.displayMs
        onTriggered: bar.opacity = 0
    }
}
