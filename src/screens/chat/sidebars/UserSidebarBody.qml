import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// What the user panel holds under its header: the search field and the
// user list, or "Aún no hay usuarios" for a channel without users.
ColumnLayout {
    id: root

    // A ChatSidebars.
    required property var sidebars
    property real textScale: 1
    readonly property var users: sidebars.userList

    spacing: 0

    TextField {
        id: search
        objectName: "userSearchField"
        visible: root.users.userCount > 0
        Layout.fillWidth: true
        Layout.margins: 8
        placeholderText: qsTr("🔍 Buscar usuario...")
        Accessible.name: qsTr("Buscar usuario")
        font.pixelSize: Math.round(13 * root.textScale)
        color: Theme.textPrimary
        placeholderTextColor: Theme.textSecondary
        rightPadding: clearSearch.visible ? clearSearch.width + 8 : 8
        onTextEdited: root.users.searchQuery = text
        Connections {
            target: root.users
            function onSearchQueryChanged() {
                if (search.text !== root.users.searchQuery)
                    search.text = root.users.searchQuery
            }
        }
        background: Rectangle {
            radius: 10
            color: Theme.background
            border.width: search.activeFocus ? 2 : 1
            border.color: search.activeFocus ? Theme.primary
                                             : Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.4)
        }
        IconButton {
            id: clearSearch
            objectName: "userSearchClear"
            visible: root.users.searchQuery !== ""
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Borrar búsqueda")
            iconName: "clear"
            iconSize: 16
            implicitWidth: 28
            implicitHeight: 28
            onClicked: root.users.clearSearch()
        }
    }

    UserList {
        objectName: "userList"
        visible: root.users.userCount > 0
        Layout.fillWidth: true
        Layout.fillHeight: true
        users: root.users
        textScale: root.textScale
    }

    Label {
        objectName: "noUsersText"
        visible: root.users.userCount === 0
        Layout.fillWidth: true
        Layout.fillHeight: true
        text: qsTr("Aún no hay usuarios")
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: Math.round(13 * root.textScale)
        color: Theme.textSecondary
    }
}
