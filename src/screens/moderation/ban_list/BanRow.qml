import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// One ban: a red no-entry mark, the mask in a monospaced font, who set it
// and when under it, and the red button that lifts it. A thin line parts
// it from the row above.
Item {
    id: row

    required property string mask
    required property string subtitle
    required property int index

    readonly property BanListView view: ListView.view as BanListView
    readonly property real textScale: view ? view.textScale : 1

    width: ListView.view ? ListView.view.width : 0
    implicitHeight: Math.max(48, texts.implicitHeight + 16)

    Rectangle {
        visible: row.index > 0
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: 1
        color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.2)
    }

    RowLayout {
        anchors.fill: parent
        // Room for the list's scroll bar.
        anchors.rightMargin: 10
        spacing: 12
        Icon {
            name: "block"
            size: 22 * row.textScale
            color: Theme.readable("#F44336")
        }
        ColumnLayout {
            id: texts
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: row.mask
                textFormat: Text.PlainText
                font.family: "monospace"
                font.pixelSize: 14 * row.textScale
                color: Theme.textPrimary
                elide: Text.ElideRight
            }
            Label {
                Layout.fillWidth: true
                visible: row.subtitle !== ""
                text: row.subtitle
                textFormat: Text.PlainText
                font.pixelSize: 12 * row.textScale
                color: Theme.textSecondary
                elide: Text.ElideRight
            }
        }
        IconButton {
            objectName: "banRemove_" + row.index
            text: qsTr("Desbanear %1").arg(row.mask)
            iconName: "remove_circle_outline"
            iconColor: "#F44336"
            onClicked: if (row.view) row.view.unbanRequested(row.mask)
        }
    }
}
