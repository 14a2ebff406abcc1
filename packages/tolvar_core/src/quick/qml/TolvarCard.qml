import QtQuick
import Tolvar

// A framed box with rounded corners in the theme's card colours.
Rectangle {
    color: TolvarStyle.cardColor
    radius: TolvarStyle.cardRadius
    border.width: TolvarStyle.cardBorderWidth
    border.color: TolvarStyle.cardBorderColor
}
