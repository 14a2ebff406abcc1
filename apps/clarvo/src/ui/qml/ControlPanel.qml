import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolvar
import Clarvo

// The left column: the list's add and clear buttons, the write mode, what the program does, and the
// button that starts a run.
Pane {
    id: panel

    property var controller
    property var appStrings
    readonly property var texts: appStrings ? appStrings.current.texts : ({})
    readonly property alias model: panelModel

    padding: 20
    background: Rectangle { color: TolvarStyle.surfaceContainerLow }

    ControlPanelModel {
        id: panelModel
        controller: panel.controller
        strings: panel.appStrings
        onRunMessage: (text) => TolvarRoot.showMessage(text)
    }

    // Windows: Qt's dialog is the system's own.
    Loader {
        id: systemDialog
        objectName: "systemDialogLoader"
        active: Qt.platform.os === "windows"
        source: "SystemFileDialog.qml"
        onLoaded: {
            item.nameFilters = Qt.binding(() => panelModel.nameFilters)
            item.chosen.connect((urls) => panelModel.addChosen(urls))
        }
    }

    // Elsewhere: the desktop portal, else the platform theme's dialog, else Qt's widget dialog.
    FileChooser {
        id: chooser
        objectName: "fileChooser"
        window: panel.Window.window
        title: (panel.texts.addFiles || "").replace("…", "")
        onChosen: (urls) => panelModel.addChosen(urls)
    }

    function _addFiles() {
        if (systemDialog.item)
            systemDialog.item.open()
        else
            chooser.open()
    }

    Shortcut {
        objectName: "openShortcut"
        sequences: [StandardKey.Open]
        enabled: panelModel.addEnabled
        onActivated: panel._addFiles()
    }
    function _apply() { panelModel.apply() }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        // Everything but the run button scrolls when the window is too low for it, so the button
        // stays in sight at any size and in any language.
        Flickable {
            id: panelScroll
            objectName: "panelScroll"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: panelContent.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar {
                id: panelBar
                objectName: "panelScrollBar"
                policy: panelScroll.contentHeight > panelScroll.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }

            ColumnLayout {
                id: panelContent
                // Clear of the scroll bar when it shows.
                width: panelScroll.width - (panelBar.visible ? panelBar.width + 4 : 0)
                spacing: 12

                TolvarSectionHeader {
                    Layout.fillWidth: true
                    title: panel.texts.filesHeader || ""

                    TolvarIconButton {
                        objectName: "addButton"
                        iconSize: 18
                        icon.source: "qrc:/clarvo/icons/add_photo.svg"
                        iconColor: TolvarStyle.primary
                        tooltip: panel.texts.addFiles || ""
                        enabled: panelModel.addEnabled
                        onClicked: panel._addFiles()
                    }
                    TolvarIconButton {
                        objectName: "clearButton"
                        iconSize: 18
                        icon.source: "qrc:/clarvo/icons/clear_all.svg"
                        iconColor: TolvarStyle.primary
                        tooltip: panel.texts.clearList || ""
                        enabled: panelModel.clearEnabled
                        onClicked: panelModel.clear()
                    }
                }

                Text {
                    objectName: "emptyNote"
                    Layout.fillWidth: true
                    visible: panelModel.emptyNoteVisible
                    text: panel.texts.emptyFiles || ""
                    color: TolvarStyle.outline
                    font.pixelSize: TolvarStyle.bodyMedium.size
                    wrapMode: Text.Wrap
                }

                ColumnLayout {
                    objectName: "modeChoice"
                    Layout.fillWidth: true
                    spacing: 0
                    enabled: panelModel.modeEnabled

                    ModeOption {
                        objectName: "modeCopy"
                        Layout.fillWidth: true
                        value: "copy"
                        title: panel.texts.modeCopy || ""
                        subtitle: panel.texts.modeCopySub || ""
                        selected: panelModel.mode === "copy"
                        onChosen: (value) => panelModel.chooseMode(value)
                    }
                    ModeOption {
                        objectName: "modeInPlace"
                        Layout.fillWidth: true
                        value: "inPlace"
                        title: panel.texts.modeInPlace || ""
                        subtitle: panel.texts.modeInPlaceSub || ""
                        selected: panelModel.mode === "inPlace"
                        onChosen: (value) => panelModel.chooseMode(value)
                    }
                }

                ColumnLayout {
                    objectName: "runOptions"
                    Layout.fillWidth: true
                    spacing: 0
                    enabled: panelModel.modeEnabled

                    RunOption {
                        objectName: "optionThorough"
                        Layout.fillWidth: true
                        text: panel.texts.optionThorough || ""
                        selected: panelModel.thorough
                        onToggledTo: (on) => panelModel.chooseThorough(on)
                    }
                    RunOption {
                        objectName: "optionKeepOrientation"
                        Layout.fillWidth: true
                        text: panel.texts.optionKeepOrientation || ""
                        selected: panelModel.keepOrientation
                        onToggledTo: (on) => panelModel.chooseKeepOrientation(on)
                    }
                }

                TolvarCard {
                    objectName: "infoBox"
                    Layout.fillWidth: true
                    implicitHeight: infoText.implicitHeight + 24
                    color: TolvarStyle.surfaceContainer
                    Text {
                        id: infoText
                        anchors { fill: parent; margins: 12 }
                        text: panel.texts.infoText || ""
                        color: TolvarStyle.outline
                        font.pixelSize: TolvarStyle.bodySmall.size
                        wrapMode: Text.Wrap
                        lineHeight: 1.15
                    }
                }
            }
        }

        Button {
            id: applyButton
            objectName: "applyButton"
            Layout.fillWidth: true
            implicitHeight: 44
            enabled: panelModel.applyEnabled
            text: panelModel.applyLabel
            onClicked: panel._apply()

            // Outside the filled shape, where the primary colour stands out from the page.
            TolvarFocusRing {
                anchors.margins: -3
                radius: TolvarStyle.buttonRadius + 3
            }

            contentItem: Row {
                spacing: 8
                anchors.centerIn: parent
                TolvarIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    size: 18
                    source: "qrc:/clarvo/icons/cleaning_spray.svg"
                    color: applyLabel.color
                }
                Text {
                    id: applyLabel
                    anchors.verticalCenter: parent.verticalCenter
                    text: applyButton.text
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    color: applyButton.enabled ? TolvarStyle.contentOnPrimary
                                               : Qt.rgba(TolvarStyle.contentOnSurface.r, TolvarStyle.contentOnSurface.g, TolvarStyle.contentOnSurface.b, 0.38)
                    elide: Text.ElideRight
                    width: Math.min(implicitWidth, applyButton.width - 60)
                }
            }
            background: Rectangle {
                radius: TolvarStyle.buttonRadius
                color: applyButton.enabled
                       ? (applyButton.down ? Qt.darker(TolvarStyle.primary, 1.1)
                          : applyButton.hovered ? Qt.lighter(TolvarStyle.primary, 1.08) : TolvarStyle.primary)
                       : Qt.rgba(TolvarStyle.contentOnSurface.r, TolvarStyle.contentOnSurface.g, TolvarStyle.contentOnSurface.b, 0.12)
            }
        }
    }
}
