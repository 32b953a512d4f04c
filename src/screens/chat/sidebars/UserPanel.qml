import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// The user panel: its header with the count, the hide and the channel
// settings buttons, then the search field and the user list.
ChatSidePanel {
    id: panel

    // The screen's state.
    required property ChatPanelsState panels

    objectName: "userPanel"
    visible: panels.userPanelVisible
    panelWidth: panels.userSidebarWidth
    color: panels.sidebarColor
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
            Accessible.name: qsTr("Usuarios: ") + panel.panels.userCount
            RowLayout {
                id: pillRow
                anchors.centerIn: parent
                spacing: 4
                Icon {
                    name: "people"
                    size: 14 * panel.textScale
                    color: Theme.onPrimary
                }
                Label {
                    objectName: "userCountText"
                    text: panel.panels.userCount
                    color: Theme.onPrimary
                    font.pixelSize: 12 * panel.textScale
                    font.bold: true
                }
            }
        }
        IconButton {
            objectName: "hideUsersButton"
            text: qsTr("Ocultar lista de usuarios")
            iconName: "visibility_off"
            iconColor: Theme.onPrimary
            onClicked: panel.panels.showUserSidebar = false
        }
        IconButton {
            objectName: "channelSettingsButton"
            text: qsTr("Configuración del canal")
            iconName: "settings"
            iconColor: Theme.onPrimary
            onClicked: panel.panels.sidebars.openChannelSettings()
        }
    }

    UserSidebarBody {
        anchors.fill: parent
        sidebars: panel.panels.sidebars
        textScale: panel.textScale
    }

    // The buzz's own bar: teal with a vibration mark once the buzz went out.
    Connections {
        target: panel.panels.sidebars
        function onBuzzSnackRequested(text, sent) { buzzBar.show(text, sent) }
    }
    Popup {
        id: buzzBar
        objectName: "buzzSnack"
        property string text
        property bool sent
        parent: Overlay.overlay
        closePolicy: Popup.NoAutoClose
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? parent.height - height - 24 : 0
        width: parent ? Math.min(implicitWidth, parent.width - 32) : implicitWidth
        padding: 14
        background: Rectangle {
            radius: 8
            color: buzzBar.sent ? "#00796B" : "#323232"
        }
        contentItem: RowLayout {
            spacing: 8
            Icon {
                visible: buzzBar.sent
                name: "vibration"
                size: 18
                color: "white"
            }
            Label {
                text: buzzBar.text
                textFormat: Text.PlainText
                color: "white"
                wrapMode: Text.Wrap
                Layout.fillWidth: true
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
        }
        Timer {
            id: buzzTimer
            interval: 2000
            onTriggered: buzzBar.close()
        }
        function show(message, wentOut) {
            close()
            text = message
            sent = wentOut
            open()
            buzzTimer.restart()
        }
    }
}
