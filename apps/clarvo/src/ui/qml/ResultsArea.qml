import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolvar
import Clarvo

// The right column: the listed photos with their badges and status, the selected photo's details,
// and a progress bar while a run is in progress.
Pane {
    id: area

    property var controller
    property var appStrings
    readonly property var texts: appStrings ? appStrings.current.texts : ({})

    padding: 0
    background: Rectangle { color: TolvarStyle.pageBackground }

    ResultsAreaModel {
        id: areaModel
        controller: area.controller
        strings: area.appStrings
    }
    ResultsModel {
        id: rows
        controller: area.controller
        strings: area.appStrings
    }

    TolvarEmptyState {
        objectName: "placeholder"
        anchors.fill: parent
        visible: areaModel.empty
        icon: "qrc:/clarvo/icons/hide_image.svg"
        title: area.texts.idleTitle || ""
        subtitle: area.texts.idleSubtitle || ""
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 16
        visible: !areaModel.empty
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.bottomMargin: 12
            spacing: 16
            Text {
                objectName: "photosLine"
                text: areaModel.photosLine
                color: TolvarStyle.contentOnSurface
                font.pixelSize: TolvarStyle.titleMedium.size
                font.weight: 700
            }
            Text {
                objectName: "selectHint"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignRight
                text: area.texts.selectHint || ""
                color: TolvarStyle.outline
                font.pixelSize: TolvarStyle.bodySmall.size
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }

        ProgressBar {
            objectName: "progress"
            Layout.fillWidth: true
            Layout.preferredHeight: 3
            visible: areaModel.busy
            indeterminate: true
        }

        DetailCard {
            objectName: "detailCard"
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.bottomMargin: 12
            visible: areaModel.detailVisible
            texts: area.texts
            hasGps: areaModel.detailGps
            camera: areaModel.detailCamera
            date: areaModel.detailDate
            dimensions: areaModel.detailDimensions
            onClose: areaModel.closeDetail()
        }

        TolvarDivider { Layout.fillWidth: true }

        ListView {
            id: list
            objectName: "photoList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: rows
            reuseItems: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            delegate: ResultRow {
                width: list.width
                onTapped: rows.tap(index)
            }
        }
    }
}
