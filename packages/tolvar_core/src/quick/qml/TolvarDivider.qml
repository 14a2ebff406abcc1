import QtQuick
import Tolvar

// A 1-pixel divider line; `vertical` turns it upright.
Rectangle {
    property bool vertical: false
    implicitWidth: vertical ? 1 : 0
    implicitHeight: vertical ? 0 : 1
    color: TolvarStyle.outlineVariant
}
