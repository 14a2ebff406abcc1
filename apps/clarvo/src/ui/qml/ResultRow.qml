import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tolvar

// One listed photo: icon, file name (full path on hover), badge line and, after a run, its status.
ItemDelegate {
    id: row

    required property int index
    required property string path
    required property string name
    required property string badges
    required property bool badgesAlert
    required property string status
    required property string statusTone
    required property bool unsupported
    required property bool selected
    signal tapped()

    objectName: "row_" + index
    highlighted: selected
    height: 52
    padding: 0
    leftPadding: 20
    rightPadding: 20
    onClicked: tapped()

    background: Rectangle {
        color: row.selected ? TolvarStyle.secondaryContainer
             : row.hovered ? Qt.rgba(TolvarStyle.contentOnSurface.r, TolvarStyle.contentOnSurface.g, TolvarStyle.contentOnSurface.b, 0.06)
             : "transparent"
    }

    contentItem: RowLayout {
        spacing: 16
        Item {
            implicitWidth: 36
            implicitHeight: 36
            // The photo itself, decoded off the UI thread; the icon stays until it has arrived, and for
            // a photo that cannot be decoded.
            Image {
                id: thumbnail
                objectName: "rowThumbnail"
                anchors.fill: parent
                visible: status === Image.Ready
                asynchronous: true
                cache: false
                fillMode: Image.PreserveAspectCrop
                sourceSize: Qt.size(72, 72)
                source: row.unsupported ? "" : "image://clarvothumb/" + encodeURIComponent(row.path)
            }
            TolvarIcon {
                objectName: "rowIcon"
                anchors.centerIn: parent
                visible: !thumbnail.visible
                size: 22
                source: row.unsupported ? "qrc:/clarvo/icons/help.svg" : "qrc:/clarvo/icons/image.svg"
                color: TolvarStyle.primary
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1
            Text {
                id: title
                objectName: "rowTitle"
                Layout.fillWidth: true
                text: row.name
                color: row.selected ? TolvarStyle.contentOnSecondaryContainer : TolvarStyle.contentOnSurface
                font.pixelSize: TolvarStyle.bodyMedium.size
                elide: Text.ElideRight
                maximumLineCount: 1
                HoverHandler { id: titleHover }
                ToolTip.visible: titleHover.hovered
                ToolTip.delay: 600
                ToolTip.text: row.path
            }
            Text {
                objectName: "rowBadges"
                Layout.fillWidth: true
                visible: text.length > 0
                text: row.badges
                color: row.badgesAlert ? TolvarStyle.error : TolvarStyle.outline
                font.pixelSize: TolvarStyle.bodySmall.size
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        Text {
            objectName: "rowStatus"
            visible: row.status.length > 0
            text: row.status
            color: row.statusTone === "error" ? TolvarStyle.error
                 : row.statusTone === "primary" ? TolvarStyle.primary : TolvarStyle.outline
            font.pixelSize: TolvarStyle.bodySmall.size
            font.weight: 600
        }
    }
}
