import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolvar
import Clarvo

// The program's one screen: the control panel and the results view inside the family's shell.
// Photos and folders dropped anywhere on it are added as if chosen in the dialog.
Item {
    id: home
    objectName: "screenshot-root"

    readonly property var controller: TolvarRoot.watch("clvProvider")
    readonly property var appStrings: TolvarRoot.watch("appStringsProvider")

    TolvarShell {
        id: shell
        objectName: "shell"
        anchors.fill: parent
        // GNOME Files takes its right-click entries from the user's scripts only: offered here.
        // Thunar's custom actions are the user's own file too.
        Component.onCompleted: {
            if (Qt.platform.os !== "linux") {
                // Not in any menu there: hidden, or they would be drawn over the header.
                addToFilesItem.visible = false
                addToThunarItem.visible = false
                return
            }
            moreMenu.insertItem(0, addToFilesItem)
            moreMenu.insertItem(1, addToThunarItem)
        }

        RowLayout {
            anchors.fill: parent
            spacing: 0

            ControlPanel {
                id: panel
                objectName: "controlPanel"
                Layout.preferredWidth: 380
                Layout.fillHeight: true
                controller: home.controller
                appStrings: home.appStrings
            }
            TolvarDivider {
                vertical: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
            }
            ResultsArea {
                objectName: "resultsArea"
                Layout.fillWidth: true
                Layout.fillHeight: true
                controller: home.controller
                appStrings: home.appStrings
            }
        }
    }

    MenuItem {
        id: addToFilesItem
        objectName: "addToFilesItem"
        text: home.appStrings ? home.appStrings.current.texts.addToFiles || "" : ""
        onTriggered: {
            const note = panel.model.addToFiles()
            if (note.length > 0) TolvarRoot.showMessage(note)
        }
    }

    MenuItem {
        id: addToThunarItem
        objectName: "addToThunarItem"
        text: home.appStrings ? home.appStrings.current.texts.addToThunar || "" : ""
        onTriggered: {
            const note = panel.model.addToThunar()
            if (note.length > 0) TolvarRoot.showMessage(note)
        }
    }

    DropArea {
        id: drop
        objectName: "dropArea"
        anchors.fill: parent
        keys: ["text/uri-list"]
        onEntered: (event) => event.accepted = event.hasUrls && panel.model.addEnabled
        onDropped: (event) => {
            panel.model.addDropped(event.urls)
            event.acceptProposedAction()
        }
    }
    Rectangle {
        anchors.fill: parent
        visible: drop.containsDrag
        color: "transparent"
        border.width: 2
        border.color: TolvarStyle.primary
        radius: 8
    }
}
