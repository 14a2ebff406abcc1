import QtQuick
import QtQuick.Controls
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

    implicitHeight: content.height + 16

    Column {
        id: content
        anchors { left: parent.left; right: parent.right; top: parent.top; topMargin: 8; leftMargin: 14; rightMargin: 6 }
        spacing: 4

        Item {
            id: topLine
            width: parent.width
            height: Math.max(closeButton.height, gpsText.visible ? gpsText.implicitHeight : 0)

            TolvarIcon {
                id: pin
                visible: card.hasGps
                anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                size: 18
                source: "qrc:/clarvo/icons/location_on.svg"
                color: TolvarStyle.error
            }
            Text {
                id: gpsText
                objectName: "gpsWarning"
                visible: card.hasGps
                anchors { left: pin.right; leftMargin: 8; right: closeButton.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                text: card.texts.gpsWarning || ""
                color: TolvarStyle.error
                font.pixelSize: TolvarStyle.bodySmall.size
                wrapMode: Text.Wrap
            }
            TolvarIconButton {
                id: closeButton
                objectName: "detailClose"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                iconSize: 16
                padding: 4
                implicitWidth: 28
                implicitHeight: 28
                icon.source: TolvarStyle.icon("close")
                tooltip: card.texts.remove || ""
                onClicked: card.close()
            }
        }
        DetailRow {
            objectName: "cameraRow"
            width: parent.width - 8
            visible: card.camera.length > 0
            label: card.texts.labelCamera || ""
            value: card.camera
        }
        DetailRow {
            objectName: "dateRow"
            width: parent.width - 8
            visible: card.date.length > 0
            label: card.texts.labelDate || ""
            value: card.date
        }
        DetailRow {
            objectName: "dimensionsRow"
            width: parent.width - 8
            visible: card.dimensions.length > 0
            label: card.texts.labelDimensions || ""
            value: card.dimensions
        }
    }
}
