import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolvar

// The footer: one line of credit that opens the feedback page anywhere it is clicked.
Rectangle {
    id: footer

    property string company
    property string tagline
    property string feedbackLabel
    property string url
    readonly property string line: company + " — " + tagline + " · " + feedbackLabel

    implicitHeight: 30
    color: TolvarStyle.pageBackground

    RowLayout {
        anchors { fill: parent; leftMargin: 16; rightMargin: 16 }
        spacing: 8
        TolvarIcon {
            size: 14
            source: TolvarStyle.icon("mail")
            color: TolvarStyle.outline
        }
        Text {
            objectName: "footerText"
            Layout.fillWidth: true
            text: footer.line
            color: TolvarStyle.outline
            font.pixelSize: TolvarStyle.labelSmall.size
            font.weight: TolvarStyle.labelSmall.weight
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
    MouseArea {
        id: area
        objectName: "footerLink"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: TolvarRoot.openUrl(footer.url)
        Accessible.role: Accessible.Link
        Accessible.name: footer.line
        Accessible.description: footer.url
        Accessible.onPressAction: TolvarRoot.openUrl(footer.url)
        // The attached text is what the tooltip shows (and what a test can read); the box is ours.
        ToolTip.text: footer.url
        TolvarToolTip {
            visible: area.containsMouse
            delay: 500
            text: area.ToolTip.text
        }
    }
}
