import QtQuick
import QtQuick.Layouts
import Tolvar

// The centred placeholder where a panel has nothing to show yet.
Item {
    id: empty

    property url icon
    property string title
    property string subtitle

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 8

        TolvarIcon {
            Layout.alignment: Qt.AlignHCenter
            size: 56
            source: empty.icon
            color: TolvarStyle.outline
        }
        Text {
            objectName: "emptyTitle"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: empty.title
            color: TolvarStyle.contentOnSurface
            font.pixelSize: TolvarStyle.titleMedium.size
            font.weight: TolvarStyle.titleMedium.weight
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "emptySubtitle"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: empty.subtitle
            color: TolvarStyle.outline
            font.pixelSize: TolvarStyle.bodyMedium.size
            wrapMode: Text.Wrap
        }
    }
}
