import QtQuick
import QtQuick.Controls
import Tolvar

// The third-party software the program ships with and the licences it comes under. The text is one
// wrapping rich-text block in a flickable, so the wheel scrolls it (a text area would take the wheel).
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
    onOpened: flick.forceActiveFocus()
    Component.onCompleted: {
        const close = standardButton(Dialog.Close)
        close.objectName = "licensesClose"
        close.text = Qt.binding(() => TolvarRoot.closeLabel)
    }

    Flickable {
        id: flick
        objectName: "licensesFlick"
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: noticeText.height
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
        activeFocusOnTab: true

        function scrollTo(y) {
            contentY = Math.max(0, Math.min(y, contentHeight - height))
        }
        Keys.onPressed: (event) => {
            const step = 40
            const page = Math.max(step, height - step)
            switch (event.key) {
            case Qt.Key_PageDown: scrollTo(contentY + page); break
            case Qt.Key_PageUp: scrollTo(contentY - page); break
            case Qt.Key_Down: scrollTo(contentY + step); break
            case Qt.Key_Up: scrollTo(contentY - step); break
            case Qt.Key_Home: scrollTo(0); break
            case Qt.Key_End: scrollTo(contentHeight); break
            default: return
            }
            event.accepted = true
        }

        Text {
            id: noticeText
            objectName: "licensesText"
            width: flick.width - 16
            wrapMode: Text.Wrap
            textFormat: Text.RichText
            text: TolvarRoot.thirdPartyNotices
            color: TolvarStyle.contentOnSurface
            font.pixelSize: TolvarStyle.bodySmall.size
            onLinkActivated: (link) => TolvarRoot.openUrl(link)
        }
    }
}
