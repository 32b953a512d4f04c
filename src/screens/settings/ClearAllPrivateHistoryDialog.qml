pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Wyrmlight
import Wyrmlight.Controls

// Asks before deleting every stored private conversation, of every server;
// "Borrar Todo" clears and tells how it went through `snackBarRequested`.
// Channel conversations stay.
SettingsDialog {
    id: root
    objectName: "clearAllPrivateHistoryDialog"

    signal snackBarRequested(string text, int durationMs, string icon, string color)

    title: qsTr("Borrar todo el historial de privados")
    titleIcon: "warning"
    titleIconColor: "#fb8c00"

    PrivateHistoryClearing {
        id: clearing
        onSnackBarRequested: (text, ms, icon, color) => root.snackBarRequested(text, ms, icon, color)
    }

    Label {
        width: parent.width
        text: qsTr("¿Estás seguro de que quieres eliminar todos los mensajes privados guardados? Esta acción eliminará el historial de todas las conversaciones privadas y no se puede deshacer.")
        color: Theme.textPrimary
        wrapMode: Text.Wrap
    }
    actions: [
        DialogTextButton {
            text: qsTr("Cancelar")
            onClicked: root.close()
        },
        DialogTextButton {
            objectName: "confirmClearAllPrivateHistory"
            text: qsTr("Borrar Todo")
            textColor: "#e53935"
            font.bold: true
            onClicked: {
                root.close()
                clearing.clearAll()
            }
        }
    ]
}
