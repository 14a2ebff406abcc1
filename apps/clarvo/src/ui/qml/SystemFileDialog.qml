import QtQuick
import QtQuick.Dialogs

// Windows: Qt's dialog is the system's own. Its own file, loaded only there, so other systems never
// load the dialogs module at start.
Item {
    id: holder

    property var nameFilters: []
    signal chosen(var urls)

    function open() { dialog.open() }

    FileDialog {
        id: dialog
        objectName: "fileDialog"
        fileMode: FileDialog.OpenFiles
        nameFilters: holder.nameFilters
        onAccepted: holder.chosen(selectedFiles)
    }
}
