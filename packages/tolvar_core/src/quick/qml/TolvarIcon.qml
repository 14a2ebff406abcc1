import QtQuick
import QtQuick.Controls.impl

// One of the frame's or a program's outlined icons, tinted in any colour of the theme.
IconImage {
    property real size: 24
    sourceSize: Qt.size(size, size)
    width: size
    height: size
}
