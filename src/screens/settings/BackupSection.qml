pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Backup y Restauración": one card with "Crear Backup" and "Restaurar"
// (which asks for a ".json" file).
ColumnLayout {
    id: root
    spacing: 8
    Layout.fillWidth: true

    signal snackBarRequested(string text, int durationMs, string icon, string color)

    BackupSectionState {
        id: backup
        onSnackBarRequested: (text, ms, icon, color) => root.snackBarRequested(text, ms, icon, color)
        onPickerRequested: picker.open()
    }
    FileDialog {
        id: picker
        title: qsTr("Restaurar")
        nameFilters: [ qsTr("Backup (*.json)") ]
        fileMode: FileDialog.OpenFile
        onAccepted: backup.restoreFrom(selectedFile)
    }

    Pane {
        padding: 16
        Layout.fillWidth: true
        background: Rectangle { radius: 12; color: Theme.surface }
        contentItem: ColumnLayout {
            spacing: 12
            RowLayout {
                spacing: 16
                Icon { name: "backup"; size: 28; color: Theme.primaryText }
                ColumnLayout {
                    spacing: 2
                    Layout.fillWidth: true
                    Label {
                        text: qsTr("Backup y Restauración")
                        color: Theme.textPrimary
                        font.pixelSize: 16
                        font.weight: Font.DemiBold
                        Layout.fillWidth: true
                    }
                    Label {
                        text: qsTr("Crear o restaurar backup de la aplicación")
                        color: Theme.textSecondary
                        font.pixelSize: 12
                        wrapMode: Text.WordWrap
                        Layout.fillWidth: true
                    }
                }
            }
            RowLayout {
                spacing: 12
                Layout.fillWidth: true
                SettingsActionButton {
                    objectName: "createBackupButton"
                    text: qsTr("Crear Backup")
                    iconName: "save"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    onClicked: backup.createBackup()
                }
                SettingsActionButton {
                    objectName: "restoreBackupButton"
                    text: qsTr("Restaurar")
                    iconName: "restore"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    onClicked: backup.restoreBackup()
                }
            }
        }
    }
}
