import QtQuick
import QtQuick.Controls
import Tolvar

// One listed photo: icon, file name (full path on hover), badge line with the muted leftovers badge
// and, after a run, its status and what the run did. Right click (or the menu key) offers "Show in
// folder" and "Remove from list".
ItemDelegate {
    id: row

    required property int index
    required property string path
    required property string shownPath
    required property string name
    required property string badges
    required property bool badgesAlert
    required property string status
    required property string statusTone
    required property bool unsupported
    required property bool selected
    required property string result
    required property string residual
    required property string thumbnail
    required property bool video
    property var texts: ({})
    property bool removeEnabled: true
    signal tapped()
    signal showInFolder()
    signal removeFromList()

    // Made at the first right click on this row: thousands of rows carry no menu of their own.
    property Menu menu: null
    function openMenu(x, y) {
        if (!menu) menu = rowMenuComponent.createObject(row)
        menu.popup(row, x, y)
    }

    objectName: "row_" + index
    highlighted: selected
    height: 52
    padding: 0
    leftPadding: 20
    rightPadding: 20
    focusPolicy: Qt.NoFocus  // the list takes the keys and moves the selection
    onClicked: tapped()

    // A row the list keeps for reuse is no row of the list: a screen reader must not read it after a
    // Delete or a Clear. Rows are also kept in screen order among their siblings, the order the
    // accessibility tree reads them in (reused rows would otherwise come in the order they were made).
    property bool pooled: false
    ListView.onPooled: pooled = true
    ListView.onReused: {
        pooled = false
        Qt.callLater(_keepScreenOrder)
    }
    onIndexChanged: Qt.callLater(_keepScreenOrder)
    Component.onCompleted: Qt.callLater(_keepScreenOrder)
    function _keepScreenOrder() {
        const view = ListView.view
        if (!view || pooled) return
        const before = view.itemAtIndex(index - 1)
        if (before && before !== row) row.stackAfter(before)
        const after = view.itemAtIndex(index + 1)
        if (after && after !== row) row.stackBefore(after)
    }
    Accessible.ignored: pooled
    Accessible.role: Accessible.ListItem
    Accessible.name: [name, badges, residual, status, result].filter(t => t.length > 0).join(", ")
    Accessible.selected: selected
    Accessible.selectable: true

    // The right button opens the menu where the pointer is and changes nothing else: taken here,
    // the press never reaches the row, which would toggle the selection (and move the rows).
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        onClicked: (mouse) => row.openMenu(mouse.x, mouse.y)
    }

    Component {
        id: rowMenuComponent
        Menu {
            objectName: "rowMenu"
            // The keys go to the menu while it is open, never to the list behind it.
            focus: true
            MenuItem {
                objectName: "showInFolderItem"
                text: row.texts.showInFolder || ""
                onTriggered: row.showInFolder()
            }
            MenuItem {
                objectName: "removeFromListItem"
                text: row.texts.removeFromList || ""
                enabled: row.removeEnabled
                onTriggered: row.removeFromList()
            }
        }
    }

    background: Rectangle {
        color: row.selected ? TolvarStyle.secondaryContainer
             : row.hovered ? Qt.rgba(TolvarStyle.contentOnSurface.r, TolvarStyle.contentOnSurface.g, TolvarStyle.contentOnSurface.b, 0.06)
             : "transparent"
    }

    // Anchors and positioners rather than layouts: a row is made and re-bound for every step of a
    // scroll, and layouts would be polished again each time.
    contentItem: Item {
        Item {
            id: thumbnailBox
            width: 36
            height: 36
            anchors.verticalCenter: parent.verticalCenter
            // The photo itself, decoded off the UI thread; the icon stays until it has arrived, and for
            // a photo that cannot be decoded.
            Image {
                id: thumbnail
                objectName: "rowThumbnail"
                anchors.fill: parent
                // An undecodable photo arrives as an empty picture.
                visible: status === Image.Ready && implicitWidth > 0
                asynchronous: true
                cache: false
                fillMode: Image.PreserveAspectCrop
                sourceSize: Qt.size(72, 72)
                source: row.unsupported ? "" : row.thumbnail
            }
            TolvarIcon {
                objectName: "rowIcon"
                anchors.centerIn: parent
                visible: !thumbnail.visible
                size: 22
                // A video is one whether or not it could be read; anything else unread is a question.
                source: row.video ? "qrc:/clarvo/icons/movie.svg"
                      : row.unsupported ? "qrc:/clarvo/icons/help.svg" : "qrc:/clarvo/icons/image.svg"
                color: TolvarStyle.primary
            }
        }
        Column {
            anchors {
                left: thumbnailBox.right
                leftMargin: 16
                right: statusColumn.visible ? statusColumn.left : parent.right
                rightMargin: statusColumn.visible ? 16 : 0
                verticalCenter: parent.verticalCenter
            }
            spacing: 1
            Text {
                id: title
                objectName: "rowTitle"
                width: parent.width
                text: row.name
                color: row.selected ? TolvarStyle.contentOnSecondaryContainer : TolvarStyle.contentOnSurface
                font.pixelSize: TolvarStyle.bodyMedium.size
                elide: Text.ElideRight
                maximumLineCount: 1
                // Set once the pointer has rested on the name for the tooltip's delay.
                property bool tipDue: false
                HoverHandler {
                    id: titleHover
                    onHoveredChanged: if (!hovered) title.tipDue = false
                }
                ToolTip.text: row.shownPath  // shown by the themed tooltip below
                // Made only after that rest: thousands of rows carry no tooltip of their own, and rows
                // scrolled past under a still pointer make none.
                Timer {
                    interval: 600
                    running: titleHover.hovered && !title.tipDue
                    onTriggered: title.tipDue = true
                }
                Loader {
                    anchors.fill: parent
                    active: title.tipDue
                    sourceComponent: TolvarToolTip {
                        visible: true
                        text: row.shownPath
                    }
                }
            }
            Row {
                id: badgeLine
                width: parent.width
                spacing: 6
                visible: row.badges.length > 0 || row.residual.length > 0
                Text {
                    objectName: "rowBadges"
                    width: Math.min(implicitWidth, badgeLine.width - (residualChip.visible ? residualChip.width + badgeLine.spacing : 0))
                    visible: text.length > 0
                    text: row.badges
                    color: row.badgesAlert ? TolvarStyle.error : TolvarStyle.outline
                    font.pixelSize: TolvarStyle.bodySmall.size
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Rectangle {
                    id: residualChip
                    objectName: "rowResidual"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.residual.length > 0
                    width: residualText.implicitWidth + 10
                    height: residualText.implicitHeight + 2
                    radius: height / 2
                    color: "transparent"
                    border.width: 1
                    border.color: TolvarStyle.outlineVariant
                    Text {
                        id: residualText
                        anchors.centerIn: parent
                        text: row.residual
                        color: TolvarStyle.outline
                        font.pixelSize: TolvarStyle.labelSmall.size
                    }
                }
            }
        }
        Column {
            id: statusColumn
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            width: Math.min(row.width * 0.45, Math.max(statusText.implicitWidth, resultText.visible ? resultText.implicitWidth : 0))
            spacing: 1
            visible: row.status.length > 0
            Text {
                id: statusText
                objectName: "rowStatus"
                anchors.right: parent.right
                text: row.status
                color: row.statusTone === "error" ? TolvarStyle.error
                     : row.statusTone === "primary" ? TolvarStyle.primary : TolvarStyle.outline
                font.pixelSize: TolvarStyle.bodySmall.size
                font.weight: 600
            }
            Text {
                id: resultText
                objectName: "rowResult"
                anchors.right: parent.right
                width: Math.min(implicitWidth, parent.width)
                visible: text.length > 0
                text: row.result
                color: TolvarStyle.outline
                font.pixelSize: TolvarStyle.labelSmall.size
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
        }
    }
}
