pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Imágenes de Fondo por Canal": one card per channel with a background,
// and the dialogs to add, edit and delete one.
ColumnLayout {
    id: root
    spacing: 8
    Layout.fillWidth: true

    signal snackBarRequested(string text, int durationMs, string icon, string color)

    BackgroundsSectionState {
        id: backgrounds
        onSnackBarRequested: (text, ms, icon, color) => root.snackBarRequested(text, ms, icon, color)
    }

    Label {
        text: qsTr("Configura imágenes de fondo personalizadas para cada canal")
        color: Theme.textSecondary
        font.pixelSize: 14
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }
    Label {
        objectName: "backgroundsEmpty"
        visible: backgrounds.backgrounds.count === 0
        text: qsTr("No hay imágenes configuradas")
        color: Theme.textSecondary
        font.italic: true
        Layout.fillWidth: true
    }
    Repeater {
        model: backgrounds.backgrounds
        delegate: ItemDelegate {
            id: entry
            required property var model
            objectName: "background_" + model.channel
            text: model.channel
            focusPolicy: Qt.StrongFocus
            padding: 10
            Layout.fillWidth: true
            Accessible.name: model.channel
            onClicked: editDialog.show(entry.model.channel, entry.model.picture)
            Keys.onReturnPressed: editDialog.show(entry.model.channel, entry.model.picture)
            background: Rectangle {
                radius: 12
                color: Theme.surface
                border.width: entry.visualFocus ? 2 : 0
                border.color: Theme.primary
            }
            contentItem: RowLayout {
                spacing: 12
                BackgroundPreview {
                    source: entry.model.preview
                }
                ColumnLayout {
                    spacing: 2
                    Layout.fillWidth: true
                    Label {
                        text: entry.model.channel
                        textFormat: Text.PlainText
                        color: Theme.textPrimary
                        font.bold: true
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    Label {
                        text: entry.model.shownPicture
                        textFormat: Text.PlainText
                        color: Theme.textSecondary
                        font.pixelSize: 12
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                }
                IconButton {
                    objectName: "deleteBackground"
                    text: qsTr("Eliminar")
                    iconName: "delete"
                    iconColor: "#e53935"
                    onClicked: deleteDialog.show(entry.model.channel)
                }
            }
        }
    }
    Button {
        objectName: "addBackgroundButton"
        text: qsTr("Agregar Imagen de Fondo")
        Layout.topMargin: 8
        contentItem: RowLayout {
            spacing: 8
            Icon { name: "add"; size: 20; color: Theme.primaryText }
            Label { text: qsTr("Agregar Imagen de Fondo"); color: Theme.primaryText; font.weight: Font.Medium }
        }
        onClicked: addDialog.show()
    }

    SettingsDialog {
        id: addDialog
        objectName: "addBackgroundDialog"
        title: qsTr("Agregar Imagen de Fondo")
        function show() {
            channelField.clear()
            addressField.clear()
            open()
            channelField.forceActiveFocus()
        }
        function save() {
            // Either field blank: nothing happens and the dialog stays.
            if (backgrounds.add(channelField.text, addressField.text))
                close()
        }
        ColumnLayout {
            width: parent.width
            spacing: 8
            Label { text: qsTr("Canal (ej: #kestrel)"); color: Theme.textSecondary; font.pixelSize: 12 }
            TextField {
                id: channelField
                objectName: "backgroundChannelField"
                Accessible.name: qsTr("Canal")
                placeholderText: qsTr("Canal (ej: #kestrel)")
                selectByMouse: true
                Layout.fillWidth: true
                onAccepted: addDialog.save()
            }
            Label { text: qsTr("URL de la Imagen"); color: Theme.textSecondary; font.pixelSize: 12 }
            TextField {
                id: addressField
                objectName: "backgroundAddressField"
                Accessible.name: qsTr("Dirección de la imagen")
                placeholderText: "https://ejemplo.com/imagen.jpg"
                selectByMouse: true
                Layout.fillWidth: true
                onAccepted: addDialog.save()
            }
        }
        actions: [
            DialogTextButton {
                text: qsTr("Cancelar")
                onClicked: addDialog.close()
            },
            DialogTextButton {
                objectName: "saveBackground"
                text: qsTr("Guardar")
                onClicked: addDialog.save()
            }
        ]
    }

    SettingsDialog {
        id: editDialog
        objectName: "editBackgroundDialog"
        property string channel
        title: qsTr("Editar Imagen de Fondo - ") + channel
        function show(channel, picture) {
            editDialog.channel = channel
            editField.text = picture
            open()
            editField.forceActiveFocus()
        }
        function save() {
            backgrounds.edit(editDialog.channel, editField.text)
            close()
        }
        ColumnLayout {
            width: parent.width
            spacing: 8
            Label { text: qsTr("URL de la Imagen"); color: Theme.textSecondary; font.pixelSize: 12 }
            TextField {
                id: editField
                objectName: "editBackgroundField"
                Accessible.name: qsTr("URL de la Imagen")
                selectByMouse: true
                Layout.fillWidth: true
                onAccepted: editDialog.save()
            }
        }
        actions: [
            DialogTextButton {
                text: qsTr("Cancelar")
                onClicked: editDialog.close()
            },
            DialogTextButton {
                text: qsTr("Guardar")
                onClicked: editDialog.save()
            }
        ]
    }

    SettingsDialog {
        id: deleteDialog
        objectName: "deleteBackgroundDialog"
        property string channel
        title: qsTr("Eliminar Imagen")
        function show(channel) {
            deleteDialog.channel = channel
            open()
        }
        Label {
            width: parent.width
            text: qsTr("¿Eliminar la imagen de fondo del canal ") + deleteDialog.channel + "?"
            textFormat: Text.PlainText
            color: Theme.textPrimary
            wrapMode: Text.Wrap
        }
        actions: [
            DialogTextButton {
                text: qsTr("Cancelar")
                onClicked: deleteDialog.close()
            },
            DialogTextButton {
                objectName: "confirmDeleteBackground"
                text: qsTr("Eliminar")
                textColor: "#e53935"
                onClicked: {
                    backgrounds.remove(deleteDialog.channel)
                    deleteDialog.close()
                }
            }
        ]
    }
}
