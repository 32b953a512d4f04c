import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight

// The user panel: its header with the count and the hide button, and its body.
ChatSidePanel {
    // The screen's state.
    required property ChatScreenState chat

    objectName: "userPanel"
    visible: chat.userPanelVisible
    panelWidth: chat.userSidebarWidth
    color: chat.sidebarColor
    title: qsTr("Usuarios")

    headerTools: RowLayout {
        spacing: 2
        Rectangle {
            objectName: "userCountPill"
            implicitWidth: pillRow.implicitWidth + 12
            implicitHeight: pillRow.implicitHeight + 4
            radius: height / 2
            color: Qt.rgba(1, 1, 1, 0.2)
            Accessible.role: Accessible.StaticText
            Accessible.name: qsTr("Usuarios: ") + chat.userCount
            RowLayout {
                id: pillRow
                anchors.centerIn: parent
                spacing: 4
                Icon {
                    name: "people"
                    size: 14 * textScale
                    color: Theme.onPrimary
                }
                Label {
                    objectName: "userCountText"
                    text: chat.userCount
                    color: Theme.onPrimary
                    font.pixelSize: 12 * textScale
                    font.bold: true
                }
            }
        }
        IconButton {
            objectName: "hideUsersButton"
            text: qsTr("Ocultar lista de usuarios")
            iconName: "visibility_off"
            iconColor: Theme.onPrimary
            onClicked: chat.showUserSidebar = false
        }
    }

    Label {
        objectName: "noUsersText"
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 12
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        visible: chat.userCount === 0
        text: qsTr("Aún no hay usuarios")
        color: Theme.textSecondary
        font.pixelSize: 14 * textScale
    }
}
