import QtQuick
import Tolvar

// The maker's mark: a rounded tile filled corner to corner from primary to tertiary, with the initial.
Item {
    id: logo

    property real size: 26
    readonly property real cornerRadius: size * 0.28

    width: size
    height: size

    TolvarLogoTile {
        anchors.fill: parent
        radius: logo.cornerRadius
        startColor: TolvarStyle.primary
        endColor: TolvarStyle.tertiary
    }

    Text {
        anchors.fill: parent
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: "T"
        color: TolvarStyle.contentOnPrimary
        font.pixelSize: logo.size * 0.62
        font.weight: 800
        lineHeight: 1.0
        lineHeightMode: Text.ProportionalHeight
    }
}
