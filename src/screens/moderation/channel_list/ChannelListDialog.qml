import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// The channel browser ("Lista de Canales"): every channel the server lists,
// narrowed by a search over name and topic, ordered by users, name or
// topic, each joined with a tap; "Unirse a canal manualmente" joins a
// channel typed by name. It asks the server when it opens and stops
// waiting for the answer when it closes.
Dialog {
    id: root
    objectName: "channelListDialog"

    property real textScale: 1
    readonly property ChannelListDialogState listState: browserState

    // Join (or switch to) the channel `name`.
    signal joinChannelRequested(string name)

    function openDialog() {
        search.text = ""
        open()
        browserState.open()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: parent ? parent.width * 0.9 : 600
    height: parent ? parent.height * 0.8 : 500
    modal: true
    title: qsTr("Lista de Canales")
    padding: 16
    topPadding: 8
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onClosed: {
        manualJoin.close()
        browserState.close()
    }

    ChannelListDialogState {
        id: browserState
        onJoinChannelRequested: (key) => root.joinChannelRequested(key)
        onCloseRequested: {
            manualJoin.close()
            root.close()
        }
    }

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    background: Rectangle { radius: 16; color: Theme.surface }

    header: Item {
        implicitHeight: headerRow.implicitHeight + 24
        RowLayout {
            id: headerRow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 20
            anchors.rightMargin: 12
            spacing: 12
            Icon {
                name: "list"
                size: 28 * root.textScale
                color: Theme.primaryText
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Label {
                    Layout.fillWidth: true
                    text: root.title
                    textFormat: Text.PlainText
                    font.bold: true
                    font.pixelSize: 18 * root.textScale
                    color: Theme.textPrimary
                    elide: Text.ElideRight
                }
                Label {
                    objectName: "channelListCount"
                    Layout.fillWidth: true
                    text: browserState.countText
                    textFormat: Text.PlainText
                    font.pixelSize: 12 * root.textScale
                    color: Theme.textSecondary
                    elide: Text.ElideRight
                }
            }
            IconButton {
                objectName: "channelListClose"
                text: qsTr("Cerrar")
                iconName: "close"
                onClicked: root.close()
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            ChannelSortButton {
                objectName: "channelListSortUsers"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: qsTr("Usuarios")
                iconName: "people"
                sortKey: ChannelListDialogState.Users
                listState: browserState
                textScale: root.textScale
            }
            ChannelSortButton {
                objectName: "channelListSortName"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: qsTr("Nombre")
                iconName: "sort_by_alpha"
                sortKey: ChannelListDialogState.Name
                listState: browserState
                textScale: root.textScale
            }
            ChannelSortButton {
                objectName: "channelListSortTopic"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: qsTr("Temática")
                iconName: "topic"
                sortKey: ChannelListDialogState.Topic
                listState: browserState
                textScale: root.textScale
            }
            IconButton {
                objectName: "channelListReload"
                text: qsTr("Recargar lista")
                iconName: "refresh"
                iconColor: Theme.primaryText
                enabled: !browserState.isLoading
                onClicked: browserState.loadChannelList()
            }
        }

        WebTextInput {
            id: search
            objectName: "channelListSearch"
            Layout.fillWidth: true
            placeholderText: qsTr("Buscar por nombre o temática...")
            font.pixelSize: 14 * root.textScale
            color: Theme.textPrimary
            placeholderTextColor: Theme.textSecondary
            leftPadding: 40
            rightPadding: 44
            inputMethodHints: Qt.ImhNoPredictiveText
            Accessible.name: qsTr("Buscar por nombre o temática")
            onTextChanged: browserState.searchText = text
            background: Rectangle {
                radius: 10
                color: Theme.background
                border.width: search.activeFocus ? 2 : 1
                border.color: search.activeFocus ? Theme.primary : Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.5)
            }
            Icon {
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                name: "search"
                size: 20 * root.textScale
                color: Theme.textSecondary
            }
            IconButton {
                objectName: "channelListClearSearch"
                anchors.right: parent.right
                anchors.rightMargin: 2
                anchors.verticalCenter: parent.verticalCenter
                visible: search.text !== ""
                text: qsTr("Borrar búsqueda")
                iconName: "close"
                iconSize: 18
                onClicked: search.text = ""
            }
        }

        Button {
            id: manualButton
            objectName: "channelListManualJoin"
            Layout.fillWidth: true
            text: qsTr("Unirse a canal manualmente")
            font.pixelSize: 14 * root.textScale
            Accessible.name: text
            onClicked: manualJoin.show()
            contentItem: RowLayout {
                spacing: 8
                Item { Layout.fillWidth: true }
                Icon {
                    name: "add"
                    size: 20 * root.textScale
                    color: Theme.primaryText
                }
                Label {
                    text: manualButton.text
                    textFormat: Text.PlainText
                    font: manualButton.font
                    color: Theme.primaryText
                }
                Item { Layout.fillWidth: true }
            }
            background: Rectangle {
                radius: 10
                color: manualButton.down ? Theme.focusColor : (manualButton.hovered || manualButton.visualFocus ? Theme.hoverColor : "transparent")
                border.width: 1
                border.color: Theme.primary
            }
        }

        Label {
            objectName: "channelListNotice"
            Layout.fillWidth: true
            visible: browserState.notice !== ""
            text: browserState.notice
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 13 * root.textScale
            color: Theme.errorText
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Column {
                objectName: "channelListLoading"
                anchors.centerIn: parent
                visible: browserState.isLoading
                spacing: 12
                BusyIndicator {
                    anchors.horizontalCenter: parent.horizontalCenter
                    running: browserState.isLoading
                    Accessible.name: qsTr("Cargando canales")
                }
                Label {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTr("Cargando canales...")
                    textFormat: Text.PlainText
                    font.pixelSize: 14 * root.textScale
                    color: Theme.textSecondary
                }
            }

            Column {
                objectName: "channelListEmpty"
                anchors.centerIn: parent
                visible: !browserState.isLoading && browserState.count === 0
                spacing: 8
                Icon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "inbox"
                    size: 56 * root.textScale
                    color: Theme.textSecondary
                }
                Label {
                    objectName: "channelListEmptyText"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: browserState.searchText !== "" ? qsTr("No se encontraron canales")
                                                         : qsTr("No hay canales disponibles")
                    textFormat: Text.PlainText
                    font.pixelSize: 15 * root.textScale
                    color: Theme.textSecondary
                }
            }

            ChannelListView {
                id: list
                objectName: "channelListRows"
                anchors.fill: parent
                visible: !browserState.isLoading && browserState.count > 0
                clip: true
                reuseItems: true
                spacing: 6
                boundsBehavior: Flickable.StopAtBounds
                model: browserState.channels
                Accessible.role: Accessible.List
                Accessible.name: qsTr("Canales")
                textScale: root.textScale
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
                onJoinRequested: (name) => browserState.joinChannel(name)

                delegate: ChannelListRow { }
            }
        }
    }

    ChannelManualJoinDialog {
        id: manualJoin
        listState: browserState
        textScale: root.textScale
    }
}
