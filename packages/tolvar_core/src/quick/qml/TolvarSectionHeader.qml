import QtQuick
import QtQuick.Layouts
import Tolvar

// A panel section's heading in capitals, with controls at its right end at their natural width.
RowLayout {
    id: header

    property string title
    default property alias trailing: trailingRow.data

    spacing: 8

    Text {
        objectName: "sectionTitle"
        Layout.fillWidth: true
        // Qt's toUpperCase is the locale-independent Unicode mapping.
        text: header.title.toUpperCase()
        color: TolvarStyle.primary
        font.pixelSize: TolvarStyle.labelMedium.size
        font.weight: 700
        font.letterSpacing: 0.8
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    Row {
        id: trailingRow
        Layout.alignment: Qt.AlignVCenter
        spacing: 0
    }
}
