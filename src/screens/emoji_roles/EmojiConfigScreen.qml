pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Configurar Emoticonos": the emoji shown beside a nick for each channel
// role. A tap on a role's box opens the sheet of presets and the code field;
// every pick is kept at once, so "Guardar Cambios" only confirms and leaves.
SettingsSectionPage {
    id: root
    objectName: "emojiConfigScreen"
    title: qsTr("Configurar Emoticonos")
    focus: true

    readonly property EmojiConfigState controller: emoji

    // The confirmation, once the page has left: the page that opened this
    // one shows it.
    signal snackBarRequested(string text, int durationMs, string icon, string color)

    function withAlpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    EmojiConfigState {
        id: emoji
        onSnackBarRequested: (text, durationMs) => root.confirmAndLeave(text, durationMs)
    }

    function confirmAndLeave(text, durationMs) {
        const view = root.StackView.view
        if (view && view.currentItem === root) {
            view.pop()
            root.snackBarRequested(text, durationMs, "check_circle", Theme.primary)
        } else {
            // Not on a page stack: nowhere to go back to, so it says it here.
            root.showSnack(text, durationMs, "check_circle", Theme.primary)
        }
    }

    // --- information ---------------------------------------------------------
    Rectangle {
        objectName: "emojiInfoBox"
        radius: 12
        color: root.withAlpha(Theme.primary, 0.1)
        implicitHeight: infoRow.implicitHeight + 32
        Layout.fillWidth: true
        RowLayout {
            id: infoRow
            anchors.fill: parent
            anchors.margins: 16
            spacing: 12
            Icon {
                name: "info"
                size: 20
                color: Theme.primaryText
                Layout.alignment: Qt.AlignTop
            }
            Label {
                text: qsTr("Selecciona emoticonos de JoyPixels para cada rol de usuario. Puedes usar emojis Unicode o imágenes desde JoyPixels.")
                color: Theme.textSecondary
                font.pixelSize: 14
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
        }
    }

    // --- the six roles -------------------------------------------------------
    ColumnLayout {
        objectName: "emojiRoleRows"
        spacing: 8
        Layout.fillWidth: true
        Layout.topMargin: 16
        Repeater {
            model: emoji.roles
            delegate: Rectangle {
                id: roleRow
                required property string title
                required property string shortName
                required property string value
                required property bool isPicture
                required property url picture
                objectName: "emojiRole_" + shortName
                radius: 12
                color: Theme.surface
                implicitHeight: rowLayout.implicitHeight + 24
                Layout.fillWidth: true
                RowLayout {
                    id: rowLayout
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 12
                    ColumnLayout {
                        spacing: 2
                        Layout.fillWidth: true
                        Label {
                            text: roleRow.title
                            color: Theme.textPrimary
                            font.pixelSize: 16
                            font.bold: true
                            elide: Text.ElideRight
                            Layout.fillWidth: true
                        }
                        Label {
                            text: roleRow.shortName
                            color: Theme.textSecondary
                            font.pixelSize: 12
                            elide: Text.ElideRight
                            Layout.fillWidth: true
                        }
                    }
                    AbstractButton {
                        id: box
                        objectName: "emojiRoleBox_" + roleRow.shortName
                        implicitWidth: 56
                        implicitHeight: 56
                        focusPolicy: Qt.StrongFocus
                        Accessible.role: Accessible.Button
                        Accessible.name: qsTr("Elegir emoticono para %1").arg(roleRow.shortName)
                        Accessible.description: roleRow.value
                        onClicked: emoji.showEmojiPicker(roleRow.shortName)
                        Keys.onReturnPressed: emoji.showEmojiPicker(roleRow.shortName)
                        background: Rectangle {
                            radius: 12
                            color: root.withAlpha(Theme.primary, 0.1)
                            border.width: box.visualFocus ? 2 : 1
                            border.color: box.visualFocus ? Theme.primary : root.withAlpha(Theme.primary, 0.3)
                        }
                        Image {
                            id: boxImage
                            objectName: "emojiRoleImage_" + roleRow.shortName
                            anchors.fill: parent
                            visible: roleRow.isPicture && status === Image.Ready
                            source: roleRow.isPicture ? roleRow.picture : ""
                            sourceSize.width: 112
                            sourceSize.height: 112
                            fillMode: Image.PreserveAspectCrop
                            asynchronous: true
                        }
                        Label {
                            objectName: "emojiRoleText_" + roleRow.shortName
                            anchors.centerIn: parent
                            // An address shows its picture, or "?" when
                            // there is none to show.
                            visible: !roleRow.isPicture || boxImage.status === Image.Error
                                     || boxImage.status === Image.Null
                            text: roleRow.isPicture ? "?" : roleRow.value
                            textFormat: Text.PlainText
                            color: Theme.textPrimary
                            font.pixelSize: roleRow.isPicture ? 24 : 32
                        }
                    }
                }
            }
        }
    }

    Button {
        id: saveButton
        objectName: "saveEmojiConfig"
        text: qsTr("Guardar Cambios")
        Layout.fillWidth: true
        Layout.topMargin: 16
        implicitHeight: 48
        Accessible.name: text
        onClicked: emoji.save()
        contentItem: Label {
            text: saveButton.text
            color: Theme.onPrimary
            font.pixelSize: 16
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            radius: 12
            color: Theme.primary
            border.width: saveButton.visualFocus ? 2 : 0
            border.color: Theme.textPrimary
        }
    }

    EmojiPickerSheet {
        config: emoji
    }
}
