import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolvar

// What the selected photo carries: a GPS warning, camera, date taken and pixel size; then, item by
// item, what the photo gives away and what cleaning leaves in it.
TolvarCard {
    id: card

    property var texts: ({})
    property bool hasGps
    property string camera
    property string date
    property string dimensions
    /// The lists, read off the UI thread (PhotoDetailModel).
    property var detail
    /// The tallest the card may grow; the lists scroll inside it.
    property real maximumHeight: 10000
    signal close()

    implicitHeight: Math.min(content.height + 16, maximumHeight)
    Accessible.role: Accessible.Pane
    Accessible.name: card.texts.givesAwayTitle || ""

    Column {
        id: head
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
                Accessible.role: Accessible.StaticText
                Accessible.name: text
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
                // It closes the card; the photo stays in the list.
                tooltip: TolvarRoot.closeLabel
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

    // The card's own height: the head, and the lists as tall as they need.
    Item {
        id: content
        width: parent.width
        height: head.height + 8 + (lists.visible ? lists.contentHeight + 4 : 0)
    }

    Flickable {
        id: lists
        objectName: "detailLists"
        visible: !!card.detail && (card.detail.loading || card.detail.givesAway.length > 0 || card.detail.leavesNote.length > 0)
        anchors { left: parent.left; right: parent.right; top: head.bottom; topMargin: 4; bottom: parent.bottom; bottomMargin: 8; leftMargin: 14; rightMargin: 14 }
        clip: true
        contentHeight: listColumn.height
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: lists.contentHeight > lists.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }

        Column {
            id: listColumn
            width: lists.width - 16  // clear of the scroll bar
            spacing: 2

            Text {
                objectName: "detailLoading"
                visible: !!card.detail && card.detail.loading
                text: card.texts.readingDetail || ""
                color: TolvarStyle.outline
                font.pixelSize: TolvarStyle.bodySmall.size
            }

            // ---- what the photo gives away ----
            Text {
                objectName: "givesAwayTitle"
                visible: !!card.detail && card.detail.givesAway.length > 0
                topPadding: 6
                text: card.texts.givesAwayTitle || ""
                color: TolvarStyle.contentOnSurface
                font.pixelSize: TolvarStyle.bodyMedium.size
                font.weight: 700
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Repeater {
                objectName: "givesAwaySections"
                model: card.detail ? card.detail.givesAway : []
                delegate: Column {
                    required property var modelData
                    width: listColumn.width
                    spacing: 0
                    Text {
                        width: parent.width
                        topPadding: 4
                        text: modelData.title
                        color: TolvarStyle.primary
                        font.pixelSize: TolvarStyle.labelMedium.size
                        font.weight: TolvarStyle.labelMedium.weight
                        elide: Text.ElideRight
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Repeater {
                        model: modelData.lines
                        delegate: DetailRow {
                            required property var modelData
                            width: listColumn.width
                            label: modelData.label
                            value: modelData.value
                            alert: modelData.alert
                        }
                    }
                }
            }
            Text {
                objectName: "givesAwayMore"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                visible: text.length > 0
                text: card.detail ? card.detail.givesAwayMore : ""
                color: TolvarStyle.outline
                font.pixelSize: TolvarStyle.bodySmall.size
            }

            // ---- what cleaning leaves ----
            Text {
                objectName: "leavesTitle"
                visible: !!card.detail && card.detail.leavesNote.length > 0
                topPadding: 8
                text: card.texts.leavesTitle || ""
                color: TolvarStyle.contentOnSurface
                font.pixelSize: TolvarStyle.bodyMedium.size
                font.weight: 700
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Repeater {
                objectName: "leavesLines"
                model: card.detail ? card.detail.leaves : []
                delegate: Text {
                    required property string modelData
                    width: listColumn.width
                    leftPadding: 10
                    text: "\u2022 " + modelData
                    color: TolvarStyle.contentOnSurface
                    font.pixelSize: TolvarStyle.bodySmall.size
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: modelData
                }
            }
            Text {
                objectName: "leavesMore"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                visible: text.length > 0
                leftPadding: 10
                text: card.detail ? card.detail.leavesMore : ""
                color: TolvarStyle.outline
                font.pixelSize: TolvarStyle.bodySmall.size
            }
            Text {
                objectName: "leavesNote"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                visible: text.length > 0
                width: listColumn.width
                text: card.detail ? card.detail.leavesNote : ""
                color: TolvarStyle.outline
                font.pixelSize: TolvarStyle.bodySmall.size
                wrapMode: Text.Wrap
            }
        }
    }

    // Scrolled lists pass under the head: a rule and a short fade mark the edge, so a line cut in
    // half there reads as "more above" and not as part of the rows over it.
    Rectangle {
        objectName: "detailListsEdge"
        visible: lists.visible && lists.contentY > 0
        anchors { left: lists.left; right: lists.right; top: lists.top }
        height: 1
        color: TolvarStyle.outlineVariant
    }
    Rectangle {
        visible: lists.visible && lists.contentY > 0
        anchors { left: lists.left; right: lists.right; rightMargin: 16; top: lists.top; topMargin: 1 }
        height: 14
        gradient: Gradient {
            GradientStop { position: 0.0; color: card.color }
            GradientStop { position: 1.0; color: Qt.rgba(card.color.r, card.color.g, card.color.b, 0) }
        }
    }
}
