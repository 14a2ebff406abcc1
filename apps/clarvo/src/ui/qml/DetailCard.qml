import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolvar

// What the selected photo carries: a GPS warning, camera, date taken and pixel size.
TolvarCard {
    id: card

    property var texts: ({})
    property bool hasGps
    property string camera
    property string date
    property string dimensions
    signal close()

    implicitHeight: content.implicitHeight + 20

    ColumnLayout {
        id: content
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 10; leftMargin: 14 }
        spacing: 6

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            TolvarIcon {
                visible: card.hasGps
                size: 18
                source: "qrc:/clarvo/icons/location_on.svg"
                color: TolvarStyle.error
            }
            Text {
                objectName: "gpsWarning"
                Layout.fillWidth: true
                visible: card.hasGps
                text: card.texts.gpsWarning || ""
                color: TolvarStyle.error
                font.pixelSize: TolvarStyle.bodySmall.size
                wrapMode: Text.Wrap
            }
            Item { Layout.fillWidth: true; visible: !card.hasGps }
            TolvarIconButton {
                objectName: "detailClose"
                iconSize: 16
                padding: 4
                icon.source: TolvarStyle.icon("close")
                tooltip: card.texts.remove || ""
                onClicked: card.close()
            }
        }
        DetailRow {
            objectName: "cameraRow"
            visible: card.camera.length > 0
            label: card.texts.labelCamera || ""
            value: card.camera
        }
        DetailRow {
            objectName: "dateRow"
            visible: card.date.length > 0
            label: card.texts.labelDate || ""
            value: card.date
        }
        DetailRow {
            objectName: "dimensionsRow"
            visible: card.dimensions.length > 0
            label: card.texts.labelDimensions || ""
            value: card.dimensions
        }
    }
}
