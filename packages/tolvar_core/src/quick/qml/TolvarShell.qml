import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolvar

// The family's window frame: a header with the logo, name, version, theme switch, language menu and
// About entry; the page; a footer that links to the feedback page; and the window's message area.
Item {
    id: shell
    /// The menu behind the three dots: a program puts its own entries before "About".
    readonly property alias moreMenu: moreMenu

    default property alias child: page.data

    readonly property var strings: TolvarRoot.shellStrings
    readonly property var themeMode: TolvarRoot.themeMode
    readonly property var languages: TolvarRoot.locale

    // ---- header -------------------------------------------------------------------------------
    Rectangle {
        id: header
        objectName: "shellHeader"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 56
        color: TolvarStyle.appBarBackground

        RowLayout {
            anchors { fill: parent; leftMargin: 16; rightMargin: 8 }
            spacing: 10

            TolvarLogo { size: 26 }
            Text {
                objectName: "appTitle"
                Layout.fillWidth: false
                Layout.maximumWidth: Math.max(60, header.width - 320)
                text: TolvarRoot.spec.displayName
                color: TolvarStyle.contentOnSurface
                font.pixelSize: TolvarStyle.titleLarge.size
                font.weight: Font.Medium
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 12
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                objectName: "appVersion"
                Layout.alignment: Qt.AlignVCenter
                Layout.topMargin: 4
                text: "v" + TolvarRoot.spec.version
                color: TolvarStyle.outline
                font.pixelSize: TolvarStyle.bodySmall.size
            }
            Item { Layout.fillWidth: true }

            TolvarIconButton {
                id: themeSwitch
                objectName: "themeSwitch"
                readonly property string mode: shell.themeMode.mode
                icon.source: TolvarStyle.icon(mode === "system" ? "light_mode"
                                              : mode === "light" ? "dark_mode" : "brightness_auto")
                tooltip: mode === "system" ? shell.strings.switchToLight
                       : mode === "light" ? shell.strings.switchToDark : shell.strings.switchToSystem
                onClicked: shell.themeMode.toggleMode()
            }
            TolvarIconButton {
                id: languageButton
                objectName: "languageButton"
                icon.source: TolvarStyle.icon("language")
                tooltip: shell.strings.interfaceLanguage
                tooltipSuppressed: languageMenu.visible
                // The entries are made when the menu is first wanted: sixteen names in their own
                // scripts pull in every fallback font, which the first frame need not wait for.
                property bool menuWanted: false
                onClicked: languageMenu.open()

                Menu {
                    id: languageMenu
                    objectName: "languageMenu"
                    y: languageButton.height
                    margins: 8  // kept inside the window; the list scrolls when the window is short
                    onAboutToShow: languageButton.menuWanted = true
                    Instantiator {
                        active: languageButton.menuWanted
                        model: shell.languages.locales
                        delegate: MenuItem {
                            required property int index
                            required property string modelData
                            objectName: "language_" + modelData
                            implicitHeight: 36  // sixteen entries fit a window of ordinary height
                            checkable: true
                            checked: modelData === shell.languages.locale
                            text: shell.strings.localeNames[index] || modelData
                            // Choosing the current language again rewrites it, as a fresh choice.
                            // A click toggles the check mark itself; the state decides it again.
                            onTriggered: {
                                shell.languages.set(modelData)
                                checked = Qt.binding(() => modelData === shell.languages.locale)
                            }
                        }
                        onObjectAdded: (index, object) => languageMenu.insertItem(index, object)
                        onObjectRemoved: (index, object) => languageMenu.removeItem(object)
                    }
                }
            }
            TolvarIconButton {
                id: moreButton
                objectName: "moreButton"
                icon.source: TolvarStyle.icon("more_vert")
                tooltip: TolvarRoot.showMenuLabel
                tooltipSuppressed: moreMenu.visible
                onClicked: moreMenu.open()

                Menu {
                    id: moreMenu
                    objectName: "moreMenu"
                    y: moreButton.height
                    // As wide as its widest entry: a program's own entries can be long.
                    width: {
                        let widest = 200
                        for (let i = 0; i < count; ++i) {
                            const entry = itemAt(i)
                            if (entry) widest = Math.max(widest, entry.implicitWidth)
                        }
                        return Math.min(widest, 480)
                    }
                    MenuItem {
                        objectName: "aboutItem"
                        readonly property string value: "about"
                        text: shell.strings.aboutLabel
                        onTriggered: if (value === "about") shell.openAbout()
                    }
                }
            }
        }
    }

    // ---- page ---------------------------------------------------------------------------------
    Item {
        id: page
        objectName: "shellPage"
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: footer.top }
    }

    // ---- footer -------------------------------------------------------------------------------
    TolvarFooterBar {
        id: footer
        objectName: "footer"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        company: TolvarRoot.spec.company
        tagline: shell.strings.tagline
        feedbackLabel: shell.strings.feedbackLabel
        url: TolvarRoot.feedbackUrl
    }

    // ---- message area -------------------------------------------------------------------------
    TolvarSnackBar {
        id: snackBar
        objectName: "snackBar"
        anchors { horizontalCenter: parent.horizontalCenter; bottom: footer.top; bottomMargin: 16 }
        maxWidth: shell.width - 48
    }
    Connections {
        target: TolvarRoot
        function onMessage(text) { snackBar.show(text) }
    }

    // ---- About --------------------------------------------------------------------------------
    Component {
        id: aboutComponent
        TolvarAboutDialog {}
    }
    // Made afresh on each opening, so its buttons carry the current language's standard texts.
    function openAbout() {
        const dialog = aboutComponent.createObject(shell, { objectName: "aboutDialog" })
        dialog.open()
        return dialog
    }
}
