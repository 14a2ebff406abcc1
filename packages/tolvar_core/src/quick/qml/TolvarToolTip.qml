import QtQuick
import QtQuick.Controls
import Tolvar

// A tooltip in the theme's inverse-surface pair, so its text keeps its contrast in both themes
// (Material's own box is a fixed grey that dark text on a light theme barely reads on).
ToolTip {
    id: tip

    contentItem: Text {
        objectName: "tooltipText"
        text: tip.text
        font: tip.font
        wrapMode: Text.Wrap
        color: TolvarStyle.inverseOnSurface
    }
    background: Rectangle {
        objectName: "tooltipBackground"
        color: TolvarStyle.inverseSurface
        radius: 4
    }
}
