import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

ApplicationWindow {
    visible: true
    width: 1100
    height: 760
    title: "Clarvo"
    ColumnLayout {
        anchors.centerIn: parent
        Label { text: "A minimal window" }
        Button { text: "Add photos" }
    }
}
