import QtQuick
import QtQuick.Controls
import Tolvar

// The third-party software the program ships with and the licences it comes under.
Dialog {
    id: licenses
    objectName: "licensesDialog"

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: parent ? Math.min(640, parent.width - 48) : 640
    height: parent ? Math.min(560, parent.height - 48) : 560
    title: TolvarRoot.licensesTitle
    standardButtons: Dialog.Close
    onClosed: licenses.destroy()  // made for one opening
    background: Rectangle {
        color: TolvarStyle.surfaceContainerHigh
        radius: 28
    }
    footer: DialogButtonBox {
        background: null  // the dialog's rounded surface shows through
        padding: 16
    }

    ScrollView {
        anchors.fill: parent
        clip: true
        TextArea {
            objectName: "licensesText"
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.MarkdownText
            text: TolvarRoot.thirdPartyNotices
            color: TolvarStyle.contentOnSurface
            background: null
        }
    }
}
