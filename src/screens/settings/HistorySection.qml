pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight

// "Historial de Mensajes": whether conversations are kept between runs, and
// the deletion of every stored private conversation.
ColumnLayout {
    id: root
    spacing: 8
    Layout.fillWidth: true

    signal snackBarRequested(string text, int durationMs, string icon, string color)

    HistorySectionState {
        id: history
    }
    SwitchRowsColumn {
        model: history.switches
    }
    Rectangle {
        implicitHeight: 1
        color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.3)
        Layout.fillWidth: true
        Layout.topMargin: 8
        Layout.bottomMargin: 8
    }
    SettingsActionButton {
        objectName: "clearAllPrivateHistoryButton"
        text: qsTr("Borrar Todo el Historial de Privados")
        iconName: "delete_sweep"
        tint: "#e53935"
        Layout.fillWidth: true
        onClicked: clearDialog.open()
    }
    Label {
        text: qsTr("Elimina todos los mensajes privados guardados de todas las conversaciones")
        color: Theme.textSecondary
        font.italic: true
        font.pixelSize: 12
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }

    ClearAllPrivateHistoryDialog {
        id: clearDialog
        onSnackBarRequested: (text, ms, icon, color) => root.snackBarRequested(text, ms, icon, color)
    }
}
