import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Shown instead of the main window when the program cannot start; closing it ends the program.
ApplicationWindow {
    id: window

    required property string programName
    required property string reason

    visible: false
    width: 460
    height: Math.max(180, content.implicitHeight + 48)
    title: programName

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16

        Label {
            objectName: "failureText"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: window.programName + " cannot start.\n\n" + window.reason
        }
        Button {
            Layout.alignment: Qt.AlignRight
            text: qsTr("Close")
            onClicked: Qt.quit()
        }
    }
}
