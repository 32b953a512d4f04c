pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Privacidad": five switches and the blocked and allowed nicks, all held
// by the privacy service. A spinner shows until the service has read its
// keys again.
SettingsSectionPage {
    id: root
    objectName: "privacySettingsScreen"
    title: qsTr("Privacidad")

    readonly property PrivacySettingsController controller: privacy

    PrivacySettingsController {
        id: privacy
        onSnackBarRequested: (text) => root.showSnack(text, 3000, "error", "#e53935")
    }

    BusyIndicator {
        objectName: "privacyLoading"
        visible: privacy.loading
        running: visible
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 96
    }

    ColumnLayout {
        visible: !privacy.loading
        spacing: 16
        Layout.fillWidth: true

        Repeater {
            model: [
                { which: PrivacySettingsController.IncognitoSwitch, icon: "visibility_off",
                  title: qsTr("Modo Incógnito"), subtitle: qsTr("No guarda historial ni datos de sesión") },
                { which: PrivacySettingsController.HidePresenceSwitch, icon: "person_off",
                  title: qsTr("Ocultar Estado de Presencia"), subtitle: qsTr("Otros usuarios no verán tu estado") },
                { which: PrivacySettingsController.HideTypingSwitch, icon: "keyboard_hide",
                  title: qsTr("Ocultar Indicador de Escritura"), subtitle: qsTr("No mostrar cuando estás escribiendo") },
                { which: PrivacySettingsController.AllowWhoisSwitch, icon: "info",
                  title: privacy.allowWhoisLabel, subtitle: qsTr("Permitir que otros usuarios vean tu información") },
                { which: PrivacySettingsController.SaveHistorySwitch, icon: "history",
                  title: qsTr("Guardar Historial"), subtitle: qsTr("Guardar mensajes en el historial local") }
            ]
            delegate: Pane {
                id: card
                required property var modelData
                readonly property int which: modelData.which
                objectName: "privacySwitchCard" + which
                padding: 8
                leftPadding: 16
                rightPadding: 16
                Layout.fillWidth: true
                enabled: which === PrivacySettingsController.HidePresenceSwitch
                         || which === PrivacySettingsController.SaveHistorySwitch
                         ? privacy.incognitoDependentEnabled : true
                opacity: enabled ? 1 : 0.55
                background: Rectangle {
                    radius: 12
                    color: Theme.surface
                }
                contentItem: SettingsSwitchRow {
                    iconName: card.modelData.icon
                    title: card.modelData.title
                    subtitle: card.modelData.subtitle
                    checked: card.which === PrivacySettingsController.IncognitoSwitch ? privacy.incognitoMode
                           : card.which === PrivacySettingsController.HidePresenceSwitch ? privacy.hidePresence
                           : card.which === PrivacySettingsController.HideTypingSwitch ? privacy.hideTyping
                           : card.which === PrivacySettingsController.AllowWhoisSwitch ? privacy.allowWhois
                           : privacy.saveHistory
                    onToggled: (requested) => privacy.setSwitch(card.which, requested)
                }
            }
        }

        PrivacyNickListCard {
            objectName: "privacyBlockedCard"
            title: qsTr("Usuarios Bloqueados")
            subtitle: privacy.blockedSummary
            iconName: "block"
            addText: qsTr("Bloquear Usuario")
            model: privacy.blocked
            onRemoveRequested: (nick) => privacy.unblockUser(nick)
            onAddRequested: blockDialog.open()
        }
        PrivacyNickListCard {
            objectName: "privacyAllowedCard"
            title: qsTr("Usuarios Permitidos")
            subtitle: privacy.allowedSummary
            iconName: "verified_user"
            addText: qsTr("Agregar Usuario")
            model: privacy.allowed
            onRemoveRequested: (nick) => privacy.disallowUser(nick)
            onAddRequested: allowDialog.open()
        }
    }

    PrivacyNickDialog {
        id: blockDialog
        objectName: "privacyBlockDialog"
        title: qsTr("Bloquear Usuario")
        confirmText: qsTr("Bloquear")
        submit: (text) => privacy.blockUser(text)
    }
    PrivacyNickDialog {
        id: allowDialog
        objectName: "privacyAllowDialog"
        title: qsTr("Agregar Usuario Permitido")
        confirmText: qsTr("Agregar")
        submit: (text) => privacy.allowUser(text)
    }
}
