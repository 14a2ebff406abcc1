import QtQuick
import QtQuick.Shapes
import Tolvar

// The maker's mark: a rounded tile filled corner to corner from primary to tertiary, with the initial.
Item {
    id: logo

    property real size: 26
    readonly property real cornerRadius: size * 0.28

    width: size
    height: size

    Shape {
        anchors.fill: parent
        antialiasing: true
        layer.enabled: true
        layer.samples: 4
        ShapePath {
            strokeColor: "transparent"
            fillGradient: LinearGradient {
                x1: 0; y1: 0
                x2: logo.size; y2: logo.size
                GradientStop { position: 0.0; color: TolvarStyle.primary }
                GradientStop { position: 1.0; color: TolvarStyle.tertiary }
            }
            startX: logo.cornerRadius; startY: 0
            PathLine { x: logo.size - logo.cornerRadius; y: 0 }
            PathArc { x: logo.size; y: logo.cornerRadius; radiusX: logo.cornerRadius; radiusY: logo.cornerRadius }
            PathLine { x: logo.size; y: logo.size - logo.cornerRadius }
            PathArc { x: logo.size - logo.cornerRadius; y: logo.size; radiusX: logo.cornerRadius; radiusY: logo.cornerRadius }
            PathLine { x: logo.cornerRadius; y: logo.size }
            PathArc { x: 0; y: logo.size - logo.cornerRadius; radiusX: logo.cornerRadius; radiusY: logo.cornerRadius }
            PathLine { x: 0; y: logo.cornerRadius }
            PathArc { x: logo.cornerRadius; y: 0; radiusX: logo.cornerRadius; radiusY: logo.cornerRadius }
        }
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
