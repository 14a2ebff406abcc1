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
    PhotoDetailModel {
        id: detailModel
        controller: area.controller
        strings: area.appStrings
    }

    /// Keyboard: moves the selection to `row` (clamped) and keeps it in view.
    function _moveTo(row) {
        if (list.count === 0) return
        const target = Math.max(0, Math.min(list.count - 1, row))
        rows.selectRow(target)
        list.currentIndex = target
        list.positionViewAtIndex(target, ListView.Contain)
    }
    /// Rows a page holds, for Page Up and Page Down.
    function _pageRows() { return Math.max(1, Math.floor(list.height / 52) - 1) }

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
            detail: detailModel
            // The list keeps at least a few rows in view below the card.
            maximumHeight: Math.max(160, area.height * 0.55)
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.bottomMargin: 12
            visible: areaModel.detailVisible
            texts: area.texts
            hasGps: areaModel.detailGps
            gpsText: areaModel.detailGpsWarning
            dimensions: areaModel.detailDimensions
            onClose: {
                // The keys go back to the list the card belonged to.
                list.forceActiveFocus()
                areaModel.closeDetail()
            }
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
            activeFocusOnTab: true
            keyNavigationEnabled: false  // the keys below move the work list's selection instead
            highlightFollowsCurrentItem: false
            currentIndex: -1
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            Accessible.role: Accessible.List
            Accessible.name: areaModel.photosLine
            TolvarFocusRing { parent: list; target: list; radius: 0 }

            Keys.onPressed: (event) => {
                const current = rows.selectedRow()
                switch (event.key) {
                case Qt.Key_Down: area._moveTo(current < 0 ? 0 : current + 1); break
                case Qt.Key_Up: area._moveTo(current < 0 ? 0 : current - 1); break
                case Qt.Key_PageDown: area._moveTo(Math.max(current, 0) + area._pageRows()); break
                case Qt.Key_PageUp: area._moveTo(Math.max(current, 0) - area._pageRows()); break
                case Qt.Key_Home: area._moveTo(0); break
                case Qt.Key_End: area._moveTo(list.count - 1); break
                case Qt.Key_Delete:
                    if (current < 0) return
                    rows.removeRow(current)
                    break
                case Qt.Key_Escape:
                    if (!areaModel.detailVisible) return
                    areaModel.closeDetail()
                    break
                case Qt.Key_Menu:
                    if (current < 0 || !list.itemAtIndex(current)) return
                    list.itemAtIndex(current).openMenu(24, 24)
                    break
                default:
                    return
                }
                event.accepted = true
            }

            delegate: ResultRow {
                width: list.width
                texts: area.texts
                removeEnabled: !areaModel.busy
                onTapped: {
                    list.forceActiveFocus()
                    rows.tap(index)
                }
                onShowInFolder: rows.showInFolder(index)
                onRemoveFromList: rows.removeRow(index)
            }
        }
    }
}
