import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolvar

// What the selected photo carries: a GPS warning; what identifies it, in plain words, and its pixel
// size; then every item grouped ("All details") and what cleaning leaves in it. Everything below the
// top line scrolls, and comes to rest with a whole line at the top.
TolvarCard {
    id: card

    property var texts: ({})
    property bool hasGps
    /// The warning's words: the photo's, or a video's.
    property string gpsText: texts.gpsWarning || ""
    property string dimensions
    /// The lists, read off the UI thread (PhotoDetailModel).
    property var detail
    /// The tallest the card may grow; the lists scroll inside it.
    property real maximumHeight: 10000
    signal close()

    /// The keys go to the lines: Tab reaches them, the arrows and Page Up/Down scroll them.
    function focusLines() { lists.forceActiveFocus() }

    implicitHeight: Math.min(topLine.height + 8 + 4 + listColumn.height + 8, maximumHeight)
    Accessible.role: Accessible.Pane
    Accessible.name: card.texts.givesAwayTitle || ""

    Item {
        id: topLine
        anchors { left: parent.left; right: parent.right; top: parent.top; topMargin: 8; leftMargin: 14; rightMargin: 6 }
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
            text: card.gpsText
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
    // Lines of the list may stop half hidden under the top line while they move; at rest the list
    // snaps to the nearest whole line. A little room below the last line lets it reach the top too.
    readonly property int _snapRoom: 48

    /// The line of the list at `y` (list coordinates): a section's title or one of its lines, or any
    /// other line; null in the gaps between them.
    function _lineAt(y) {
        const item = listColumn.childAt(1, y)
        if (!item || !item.visible) return null
        if (item.sectionLines) {
            const inner = item.childAt(1, y - item.y)
            if (inner) return { top: item.y + inner.y, bottom: item.y + inner.y + inner.height }
        }
        return { top: item.y, bottom: item.y + item.height }
    }
    function _snap() {
        if (lists.moving || lists.dragging) return snapTimer.restart()
        const y = lists.contentY
        const most = Math.max(0, lists.contentHeight - lists.height)
        if (y <= 0 || y > most) return
        let line = null
        for (let d = 0; d <= 4 && !line; ++d) line = card._lineAt(y + d)
        if (!line || line.top === y) return
        const target = y - line.top < line.bottom - y ? line.top : Math.min(line.bottom + listColumn.spacing, most)
        lists.contentY = Math.max(0, target)
    }
    Timer {
        id: snapTimer
        interval: 120
        onTriggered: card._snap()
    }

    // Each photo's card starts at its top line, wherever the last one was scrolled to.
    Connections {
        target: card.detail
        function onPhotoChanged() { lists.contentY = 0 }
    }
    onVisibleChanged: if (visible) lists.contentY = 0

    Flickable {
        id: lists
        objectName: "detailLists"
        // One stop of the Tab key; the arrows step a line, the page keys a page, Escape closes.
        activeFocusOnTab: true
        Accessible.role: Accessible.List
        Accessible.name: card.texts.givesAwayTitle || ""
        Accessible.focusable: true
        function scrollTo(y) {
            contentY = Math.max(0, Math.min(y, contentHeight - height))
        }
        Keys.onPressed: (event) => {
            const step = 24
            const page = Math.max(step, height - step)
            switch (event.key) {
            case Qt.Key_PageDown: scrollTo(contentY + page); break
            case Qt.Key_PageUp: scrollTo(contentY - page); break
            case Qt.Key_Down: scrollTo(contentY + step); break
            case Qt.Key_Up: scrollTo(contentY - step); break
            case Qt.Key_Home: scrollTo(0); break
            case Qt.Key_End: scrollTo(contentHeight); break
            case Qt.Key_Escape: card.close(); break
            default: return
            }
            event.accepted = true
        }
        anchors {
            left: parent.left; leftMargin: 14
            right: parent.right; rightMargin: bar.width + 10
            top: topLine.bottom; topMargin: 4
            bottom: parent.bottom; bottomMargin: 8
        }
        clip: true
        contentHeight: listColumn.height + (listColumn.height > height ? card._snapRoom : 0)
        boundsBehavior: Flickable.StopAtBounds
        onContentYChanged: snapTimer.restart()
        onMovementEnded: snapTimer.restart()
        // The bar stands beside the lines, never over them.
        ScrollBar.vertical: ScrollBar {
            id: bar
            objectName: "detailScrollBar"
            parent: lists.parent
            anchors { top: lists.top; bottom: lists.bottom; right: parent.right; rightMargin: 4 }
            policy: lists.contentHeight > lists.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        Column {
            id: listColumn
            width: lists.width
            spacing: 2

            // ---- what identifies the photo ----
            Repeater {
                objectName: "summaryLines"
                model: card.detail ? card.detail.summary : []
                delegate: DetailRow {
                    required property var modelData
                    objectName: "summary_" + modelData.key
                    width: listColumn.width
                    label: modelData.label
                    value: modelData.value
                    wrap: true
                }
            }
            DetailRow {
                objectName: "dimensionsRow"
                width: listColumn.width
                visible: card.dimensions.length > 0
                label: card.texts.labelDimensions || ""
                value: card.dimensions
            }
            Text {
                objectName: "detailLoading"
                visible: !!card.detail && card.detail.loading
                text: card.texts.readingDetail || ""
                color: TolvarStyle.outline
                font.pixelSize: TolvarStyle.bodySmall.size
            }

            // ---- every item, grouped ----
            Text {
                objectName: "allDetailsTitle"
                visible: !!card.detail && card.detail.sections.length > 0
                topPadding: 8
                text: card.detail ? card.detail.allDetailsTitle : ""
                color: TolvarStyle.contentOnSurface
                font.pixelSize: TolvarStyle.bodyMedium.size
                font.weight: 700
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Repeater {
                objectName: "detailSections"
                model: card.detail ? card.detail.sections : []
                delegate: Column {
                    required property var modelData
                    readonly property bool sectionLines: true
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
                objectName: "detailMore"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                visible: text.length > 0
                text: card.detail ? card.detail.more : ""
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
                    required property int index
                    width: listColumn.width
                    leftPadding: 10
                    text: "\u2022 " + modelData
                    // What still names a device, a person, a place or a moment, in red as above.
                    color: card.detail && card.detail.leavesAlert[index] ? TolvarStyle.error
                                                                         : TolvarStyle.contentOnSurface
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

    TolvarFocusRing {
        objectName: "detailListsFocus"
        target: lists
        anchors.margins: -4
    }

    // A rule marks the top edge while the list is scrolled: the lines go on above it.
    Rectangle {
        objectName: "detailListsEdge"
        visible: lists.contentY > 0
        anchors { left: lists.left; right: lists.right; top: lists.top }
        height: 1
        color: TolvarStyle.outlineVariant
    }
}
