import QtQuick
import QtQuick.Controls
import Tolvar

// The program's licence, the third-party software it ships with and the licences those come under,
// a section at a time in a list, which the wheel scrolls (a text area would take the wheel).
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
    // Qt's own translations lack some of the sixteen languages: the button takes the frame's text.
    // The keys scroll the text from the moment it opens.
    onOpened: list.forceActiveFocus()
    Component.onCompleted: {
        const close = standardButton(Dialog.Close)
        close.objectName = "licensesClose"
        close.text = Qt.binding(() => TolvarRoot.closeLabel)
    }

    // One section a delegate: only those in sight are laid out, and the statements run to a
    // megabyte of text.
    ListView {
        id: list
        objectName: "licensesList"
        anchors.fill: parent
        clip: true
        spacing: 16
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
        activeFocusOnTab: true
        TolvarFocusRing { parent: list; target: list }
        Accessible.role: Accessible.List
        Accessible.name: licenses.title

        function scrollTo(y) {
            contentY = Math.max(originY, Math.min(y, originY + contentHeight - height))
        }
        Keys.onPressed: (event) => {
            const step = 40
            const page = Math.max(step, height - step)
            switch (event.key) {
            case Qt.Key_PageDown: scrollTo(contentY + page); break
            case Qt.Key_PageUp: scrollTo(contentY - page); break
            case Qt.Key_Down: scrollTo(contentY + step); break
            case Qt.Key_Up: scrollTo(contentY - step); break
            case Qt.Key_Home: positionViewAtBeginning(); break
            case Qt.Key_End: positionViewAtEnd(); break
            default: return
            }
            event.accepted = true
        }

        model: TolvarRoot.thirdPartyNotices

        delegate: Column {
            required property var modelData
            width: list.width - 16
            spacing: 8

            Text {
                width: parent.width
                visible: text !== ""
                text: modelData.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: TolvarStyle.contentOnSurface
                font.pixelSize: TolvarStyle.bodyMedium.size
                font.bold: true
            }
            Text {
                objectName: "licensesText"
                // A screen reader names each section by its package (the summary by the page).
                Accessible.role: Accessible.StaticText
                Accessible.name: modelData.title !== "" ? modelData.title : licenses.title
                width: parent.width
                wrapMode: Text.Wrap
                textFormat: modelData.rich ? Text.RichText : Text.PlainText
                text: modelData.text
                color: TolvarStyle.contentOnSurface
                font.pixelSize: TolvarStyle.bodySmall.size
                onLinkActivated: (link) => TolvarRoot.openUrl(link)
            }
        }
    }
}
