pragma Singleton
import QtQuick
import Tolvar

// The one source of colours, lengths and text styles for every screen. Colours follow the theme in
// force and cross-fade over 200 ms when it changes (the frame animates them).
QtObject {
    id: root

    readonly property bool dark: TolvarRoot.darkActive
    // The "on" colours (content drawn on a surface or a colour) are named contentOn…: QML reads a
    // property named on… as a signal handler.
    readonly property color primary: TolvarRoot.colors.primary
    readonly property color contentOnPrimary: TolvarRoot.colors.onPrimary
    readonly property color primaryContainer: TolvarRoot.colors.primaryContainer
    readonly property color contentOnPrimaryContainer: TolvarRoot.colors.onPrimaryContainer
    readonly property color secondary: TolvarRoot.colors.secondary
    readonly property color secondaryContainer: TolvarRoot.colors.secondaryContainer
    readonly property color contentOnSecondaryContainer: TolvarRoot.colors.onSecondaryContainer
    readonly property color tertiary: TolvarRoot.colors.tertiary
    readonly property color error: TolvarRoot.colors.error
    readonly property color contentOnError: TolvarRoot.colors.onError
    readonly property color errorContainer: TolvarRoot.colors.errorContainer
    readonly property color contentOnErrorContainer: TolvarRoot.colors.onErrorContainer
    readonly property color surface: TolvarRoot.colors.surface
    readonly property color contentOnSurface: TolvarRoot.colors.onSurface
    readonly property color surfaceVariant: TolvarRoot.colors.surfaceVariant
    readonly property color contentOnSurfaceVariant: TolvarRoot.colors.onSurfaceVariant
    readonly property color surfaceContainerLowest: TolvarRoot.colors.surfaceContainerLowest
    readonly property color surfaceContainerLow: TolvarRoot.colors.surfaceContainerLow
    readonly property color surfaceContainer: TolvarRoot.colors.surfaceContainer
    readonly property color surfaceContainerHigh: TolvarRoot.colors.surfaceContainerHigh
    readonly property color surfaceContainerHighest: TolvarRoot.colors.surfaceContainerHighest
    readonly property color outline: TolvarRoot.colors.outline
    readonly property color outlineVariant: TolvarRoot.colors.outlineVariant
    readonly property color inverseSurface: TolvarRoot.colors.inverseSurface
    readonly property color inverseOnSurface: TolvarRoot.colors.inverseOnSurface
    readonly property color inversePrimary: TolvarRoot.colors.inversePrimary
    readonly property color scrim: TolvarRoot.colors.scrim
    readonly property color shadow: TolvarRoot.colors.shadow
    readonly property color pageBackground: TolvarRoot.colors.pageBackground
    readonly property color appBarBackground: TolvarRoot.colors.appBarBackground
    readonly property color cardColor: TolvarRoot.colors.cardColor
    readonly property color cardBorderColor: TolvarRoot.colors.cardBorderColor

    // Shapes are the same in both themes.
    readonly property real cardRadius: TolvarRoot.lightPalette.cardRadius
    readonly property real cardBorderWidth: TolvarRoot.lightPalette.cardBorderWidth
    readonly property real buttonRadius: TolvarRoot.lightPalette.buttonRadius
    readonly property real textFieldRadius: TolvarRoot.lightPalette.textFieldRadius

    // Material 3 type scale, in logical pixels.
    readonly property QtObject titleLarge: QtObject { readonly property int size: 22; readonly property int weight: Font.Normal }
    readonly property QtObject titleMedium: QtObject { readonly property int size: 16; readonly property int weight: Font.Medium }
    readonly property QtObject bodyMedium: QtObject { readonly property int size: 14; readonly property int weight: Font.Normal }
    readonly property QtObject bodySmall: QtObject { readonly property int size: 12; readonly property int weight: Font.Normal }
    readonly property QtObject labelMedium: QtObject { readonly property int size: 12; readonly property int weight: Font.Medium }
    readonly property QtObject labelSmall: QtObject { readonly property int size: 11; readonly property int weight: Font.Medium }

    readonly property string iconBase: "qrc:/tolvar/icons/"
    function icon(name) { return iconBase + name + ".svg" }
}
