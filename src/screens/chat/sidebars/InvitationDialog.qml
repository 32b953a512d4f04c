import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Chat
import Wyrmlight.Controls

// Someone invited the user to a multi-room: join it (with its key when it
// is private) or not now.
ReactionDialogFrame {
    id: root
    objectName: "invitationDialog"

    // The chat screen's state: it joins with the typed key.
    property var controller
    property string inviter
    property string channel

    title: channel

    function show(inviter, channel) {
        root.inviter = inviter
        root.channel = channel
        keyField.text = ""
        keyField.revealed = false
        open()
    }

    function join() {
        const typed = keyField.text
        close()
        controller.acceptInvitation(channel, typed)
    }

    header: ColumnLayout {
        spacing: 10
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 20
            width: 56
            height: 56
            radius: 28
            color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.15)
            Icon {
                anchors.centerIn: parent
                name: "group"
                size: 30 * root.textScale
                color: Theme.primaryText
            }
        }
        Label {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            text: root.channel
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            font.pixelSize: 19 * root.textScale
            font.bold: true
            color: Theme.textPrimary
            Accessible.role: Accessible.Heading
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 14

        Label {
            objectName: "invitationText"
            Layout.fillWidth: true
            text: root.inviter + qsTr(" te ha invitado a unirte a esta multisala")
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: 15 * root.textScale
            color: Theme.textSecondary
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6
            Label {
                text: qsTr("Contraseña de la sala")
                font.pixelSize: 13 * root.textScale
                font.bold: true
                color: Theme.textSecondary
            }
            ReactionKeyField {
                id: keyField
                textScale: root.textScale
                objectName: "invitationKeyField"
                Layout.fillWidth: true
                revealable: true
                placeholderText: qsTr("Solo si es privada")
                Accessible.name: qsTr("Contraseña de la sala")
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Item { Layout.fillWidth: true }
            DialogTextButton {
                objectName: "invitationLaterButton"
                text: qsTr("Ahora no")
                textScale: root.textScale
                onClicked: root.close()
            }
            DialogTextButton {
                objectName: "invitationJoinButton"
                text: qsTr("Unirse a la multisala")
                textScale: root.textScale
                filledColor: Theme.primary
                textColor: Theme.onPrimary
                onClicked: root.join()
            }
        }
    }
}
