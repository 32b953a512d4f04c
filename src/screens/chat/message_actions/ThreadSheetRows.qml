import QtQuick
import QtQuick.Controls
import Wyrmlight

// The thread sheet's rows: the root message, then its answers, each with
// its nick, time and text.
Column {
    id: column

    // ThreadSheetState.rows.
    property var rows: []
    property real textScale: 1

    Repeater {
        model: column.rows
        delegate: Rectangle {
            id: threadRow
            objectName: "threadRow"
            required property var modelData
            // The rows' column, through the parent: a delegate does not
            // reach the ids around it.
            readonly property ThreadSheetRows host: threadRow.parent as ThreadSheetRows
            readonly property real textScale: host ? host.textScale : 1
            readonly property bool isRoot: modelData.isRoot === true
            width: host ? host.width : 0
            implicitHeight: rowColumn.implicitHeight + 16
            radius: 10
            color: isRoot ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.08)
                          : Qt.rgba(Theme.background.r, Theme.background.g, Theme.background.b, 0.35)
            border.width: 1
            border.color: isRoot ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.35)
                                 : Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.15)
            Column {
                id: rowColumn
                x: 8
                y: 8
                width: parent.width - 16
                spacing: 4
                Row {
                    spacing: 8
                    Label {
                        text: threadRow.modelData.nick
                        textFormat: Text.PlainText
                        font.bold: true
                        font.pixelSize: 13 * threadRow.textScale
                        color: threadRow.modelData.nickColor
                        elide: Text.ElideRight
                        width: Math.min(implicitWidth, rowColumn.width / 2)
                    }
                    Label {
                        text: threadRow.modelData.time
                        textFormat: Text.PlainText
                        font.pixelSize: 11 * threadRow.textScale
                        color: Theme.textSecondary
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Label {
                        visible: threadRow.isRoot
                        text: qsTr("origen del hilo")
                        font.pixelSize: 11 * threadRow.textScale
                        color: Theme.accentText
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                Label {
                    objectName: "threadBody"
                    width: parent.width
                    text: threadRow.modelData.body
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 14 * threadRow.textScale
                    color: Theme.textPrimary
                }
                Label {
                    visible: threadRow.modelData.edited === true
                    text: qsTr("editado")
                    font.pixelSize: 11 * threadRow.textScale
                    color: Theme.textSecondary
                }
            }
        }
    }
}
