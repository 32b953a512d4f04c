import QtQuick
import QtQuick.Controls
import Wyrmlight.Controls

// The join and quit pill.
RowLook {
    id: row
    implicitHeight: frame.implicitHeight

    Item {
        id: frame
        width: parent.width
        implicitHeight: pill.height + 4
        Rectangle {
            id: pill
            objectName: "systemPill"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, pillRow.implicitWidth + 20)
            height: pillRow.implicitHeight + 8
            radius: height / 2
            border.color: row.tile.family
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: row.colorAt(row.tile.family, 0.2) }
                GradientStop { position: 1; color: row.colorAt(row.tile.second, 0.15) }
            }
            Row {
                id: pillRow
                anchors.centerIn: parent
                spacing: 6
                Rectangle {
                    width: 22; height: 22; radius: 11
                    color: row.colorAt(row.tile.family, 0.2)
                    anchors.verticalCenter: parent.verticalCenter
                    Icon {
                        anchors.centerIn: parent
                        name: row.tile.icon
                        size: 14
                        color: row.tile.shade700
                    }
                }
                Text {
                    objectName: "pillSender"
                    text: row.tile.sender
                    textFormat: Text.PlainText
                    font.pixelSize: 13 * row.textScale
                    font.bold: true
                    elide: Text.ElideRight
                    width: Math.min(implicitWidth, 200)
                    color: row.tile.shade700
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    objectName: "pillText"
                    text: row.tile.pillText
                    textFormat: Text.PlainText
                    font.pixelSize: 12 * row.textScale
                    font.weight: Font.Medium
                    elide: Text.ElideRight
                    width: Math.min(implicitWidth, row.textWidth - 260)
                    color: row.tile.shade600
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }
}
