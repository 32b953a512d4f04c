import QtQuick
import QtQuick.Controls
import Wyrmlight
import Wyrmlight.Controls

// "Limpiar todos los favoritos": asks before every favourite channel is
// forgotten; "Limpiar" closes the dialog and clears through
// ProfileMenuActions, which tells how it went.
SettingsDialog {
    id: root
    objectName: "clearFavoritesDialog"

    required property ProfileMenuActions menuActions

    title: qsTr("Limpiar todos los favoritos")
    titleIcon: "warning"
    titleIconColor: "#FF9800"

    Label {
        width: parent.width
        text: qsTr("¿Estás seguro de que quieres eliminar todos los canales de favoritos? Esta acción no se puede deshacer.")
        textFormat: Text.PlainText
        color: Theme.textPrimary
        wrapMode: Text.Wrap
    }
    actions: [
        DialogTextButton {
            objectName: "clearFavoritesCancel"
            text: qsTr("Cancelar")
            textColor: Theme.textSecondary
            onClicked: root.close()
        },
        DialogTextButton {
            objectName: "clearFavoritesConfirm"
            text: qsTr("Limpiar")
            textColor: "#F44336"
            font.bold: true
            onClicked: {
                root.close()
                root.menuActions.clearFavorites()
            }
        }
    ]
}
