pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Cache": the size of the image cache, read again after each clearing,
// and "Limpiar Cache" behind a confirmation.
ColumnLayout {
    id: root
    spacing: 12
    Layout.fillWidth: true

    signal snackBarRequested(string text, int durationMs, string icon, string color)

    CacheSectionState {
        id: cache
        onSnackBarRequested: (text, ms, icon, color) => root.snackBarRequested(text, ms, icon, color)
    }

    Pane {
        padding: 16
        Layout.fillWidth: true
        background: Rectangle { radius: 12; color: Theme.surface }
        contentItem: RowLayout {
            spacing: 16
            Icon { name: "storage"; size: 28; color: Theme.primaryText }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                Label {
                    text: qsTr("Cache")
                    color: Theme.textPrimary
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                }
                Label {
                    objectName: "cacheSizeText"
                    text: cache.sizeText
                    color: Theme.textSecondary
                    font.pixelSize: 12
                }
            }
        }
    }
    SettingsActionButton {
        objectName: "clearCacheButton"
        text: qsTr("Limpiar Cache")
        iconName: "delete"
        Layout.fillWidth: true
        onClicked: confirm.open()
    }

    SettingsDialog {
        id: confirm
        objectName: "clearCacheDialog"
        title: qsTr("Limpiar Cache")
        Label {
            width: parent.width
            text: qsTr("¿Estás seguro de que quieres limpiar todo el cache?")
            color: Theme.textPrimary
            wrapMode: Text.Wrap
        }
        actions: [
            DialogTextButton {
                text: qsTr("Cancelar")
                onClicked: confirm.close()
            },
            DialogTextButton {
                objectName: "confirmClearCache"
                text: qsTr("Limpiar")
                onClicked: {
                    confirm.close()
                    cache.clear()
                }
            }
        ]
    }
}
