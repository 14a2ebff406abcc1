import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolvar

// The standard About dialog: name, version, legal line, the site link, the free-use notice and the
// program's own licence, with a button that lists it beside the third-party licences.
Dialog {
    id: about

    readonly property var strings: TolvarRoot.shellStrings

    parent: Overlay.overlay
    anchors.centerIn: parent
    // Not modal while the licence page is open above it: a modal popup below another one takes the
    // wheel events meant for the page (the keys still reach it).
    property bool licencesOpen: false
    modal: !licencesOpen
    width: Math.min(440, parent ? parent.width - 48 : 440)
    padding: 24
    // The Help slot carries the licence button (its role opens the licence page through helpRequested).
    standardButtons: Dialog.Help | Dialog.Close
    // A title for screen readers to announce; not drawn, as the program's name is the first line.
    title: about.strings.aboutLabel + " \u2014 " + TolvarRoot.spec.displayName
    header: Item {}
    // Qt gives a dialog's title to screen readers only when they were listening as it was set.
    Binding {
        target: about.contentItem ? about.contentItem.parent : null
        property: "Accessible.name"
        value: about.title
    }
    background: Rectangle {
        color: TolvarStyle.surfaceContainerHigh
        radius: 28
    }
    footer: DialogButtonBox {
        background: null  // the dialog's rounded surface shows through
        padding: 16
    }

    Component.onCompleted: {
        const licences = standardButton(Dialog.Help)
        licences.objectName = "viewLicensesButton"
        licences.text = Qt.binding(() => TolvarRoot.viewLicensesLabel)
        const close = standardButton(Dialog.Close)
        close.objectName = "aboutClose"
        close.text = Qt.binding(() => TolvarRoot.closeLabel)
    }
    // The licence page lays out a long text: it is made only when asked for.
    onHelpRequested: {
        const page = licensesComponent.createObject(about.parent)  // the window's overlay
        about.licencesOpen = true
        page.closed.connect(() => { if (about) about.licencesOpen = false })
        page.open()
    }
    // Made for one opening (so its buttons take the current language's texts), then let go.
    onClosed: about.destroy()

    ColumnLayout {
        width: parent.width
        spacing: 12

        Text {
            objectName: "aboutName"
            text: TolvarRoot.spec.displayName
            color: TolvarStyle.contentOnSurface
            font.pixelSize: 24
        }
        Text {
            objectName: "aboutVersion"
            text: TolvarRoot.spec.version
            color: TolvarStyle.contentOnSurfaceVariant
            font.pixelSize: TolvarStyle.bodyMedium.size
        }
        Text {
            objectName: "aboutLegal"
            Layout.fillWidth: true
            text: TolvarRoot.spec.company + " — " + about.strings.tagline
            color: TolvarStyle.contentOnSurfaceVariant
            font.pixelSize: TolvarStyle.bodySmall.size
            wrapMode: Text.Wrap
        }
        Item { implicitHeight: 8 }
        Text {
            objectName: "aboutLink"
            text: TolvarRoot.spec.website
            color: TolvarStyle.primary
            font.pixelSize: TolvarStyle.bodyMedium.size
            font.underline: true
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: TolvarRoot.openUrl(TolvarRoot.aboutUrl)
            }
        }
        Text {
            objectName: "aboutNotice"
            Layout.fillWidth: true
            text: about.strings.freeNotice
            color: TolvarStyle.contentOnSurfaceVariant
            font.pixelSize: TolvarStyle.bodyMedium.size
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "aboutLicense"
            Layout.fillWidth: true
            visible: text !== ""
            text: TolvarRoot.licenseNotice
            color: TolvarStyle.contentOnSurfaceVariant
            font.pixelSize: TolvarStyle.bodyMedium.size
            wrapMode: Text.Wrap
        }
    }

    Component {
        id: licensesComponent
        TolvarLicensesDialog {}
    }
}
