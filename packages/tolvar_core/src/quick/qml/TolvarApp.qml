import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tolvar

// The app root: the main window in the current language and theme, showing the program's home page.
ApplicationWindow {
    id: window

    /// The home page's QML component, given by the bootstrap.
    required property url home

    visible: false  // the bootstrap sizes, centres and then shows it
    title: TolvarRoot.spec.displayName
    color: TolvarStyle.pageBackground
    locale: Qt.locale(TolvarRoot.locale.locale)
    font.family: TolvarRoot.fontFamily
    font.pixelSize: TolvarStyle.bodyMedium.size

    Material.theme: TolvarStyle.dark ? Material.Dark : Material.Light
    Material.primary: TolvarStyle.primary
    Material.accent: TolvarStyle.primary
    Material.background: TolvarStyle.surfaceContainerLow
    Material.foreground: TolvarStyle.contentOnSurface

    Loader {
        id: homeLoader
        objectName: "home"
        anchors.fill: parent
        source: window.home
        focus: true
    }
}
