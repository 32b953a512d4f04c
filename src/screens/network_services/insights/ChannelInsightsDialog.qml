pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Insights de" a channel: message counts and the most active users, from
// the messages in memory, computed once as the dialog opens.
Dialog {
    id: root
    objectName: "channelInsightsDialog"

    property real textScale: 1

    signal snackBarRequested(string text, int durationMs, string icon, string color)

    function openFor(channel) {
        insightsState.openFor(channel)
        open()
    }

    ChannelInsightsState { id: insightsState }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 400, 400)
    modal: true
    padding: 20
    topPadding: 12
    title: insightsState.title
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    background: Rectangle { radius: 16; color: Theme.surface }
    header: RowLayout {
        spacing: 10
        Icon {
            Layout.leftMargin: 20
            Layout.topMargin: 20
            name: "insights"
            size: 24 * root.textScale
            color: "#4FC3F7"
        }
        Label {
            Layout.fillWidth: true
            Layout.topMargin: 20
            Layout.rightMargin: 20
            text: root.title
            textFormat: Text.PlainText
            font.bold: true
            font.pixelSize: 18 * root.textScale
            color: Theme.textPrimary
            elide: Text.ElideRight
        }
    }

    ColumnLayout {
        width: parent.width
        spacing: 6
        Label {
            objectName: "insightsTotal"
            Layout.fillWidth: true
            text: insightsState.totalText
            textFormat: Text.PlainText
            font.pixelSize: 14 * root.textScale
            color: Theme.textPrimary
        }
        Label {
            objectName: "insightsLastDay"
            Layout.fillWidth: true
            text: insightsState.lastDayText
            textFormat: Text.PlainText
            font.pixelSize: 14 * root.textScale
            color: Theme.textPrimary
        }
        Label {
            Layout.fillWidth: true
            Layout.topMargin: 8
            text: qsTr("Top usuarios por mensajes:")
            textFormat: Text.PlainText
            font.pixelSize: 14 * root.textScale
            font.bold: true
            color: Theme.textPrimary
        }
        Repeater {
            model: insightsState.topUsers
            delegate: Label {
                required property string line
                Layout.fillWidth: true
                text: line
                textFormat: Text.PlainText
                font.pixelSize: 14 * root.textScale
                color: Theme.textPrimary
                elide: Text.ElideRight
            }
        }
        Label {
            objectName: "insightsNoData"
            Layout.fillWidth: true
            visible: !insightsState.hasData
            text: qsTr("Sin datos suficientes todavía.")
            textFormat: Text.PlainText
            font.pixelSize: 14 * root.textScale
            color: Theme.textSecondary
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        background: null
        padding: 12
        DialogTextButton {
            objectName: "channelInsightsClose"
            text: qsTr("Cerrar")
            textScale: root.textScale
            onClicked: root.close()
        }
    }
}
