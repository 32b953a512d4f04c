import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Mis favoritos": the favourite messages still stored, newest first, as
// taken when the dialog opened. A star takes a message out (and back in);
// a row brings its message into view.
Dialog {
    id: root

    // A FavoriteMessagesModel.
    required property var favorites
    property real textScale: 1

    objectName: "favoritesDialog"
    title: favorites.title
    modal: true
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(560, parent ? parent.width - 32 : 560)
    height: Math.min(560, parent ? parent.height - 32 : 560)
    padding: 0
    header: null

    Connections {
        target: root.favorites
        function onCloseRequested() { root.close() }
    }

    background: Rectangle {
        radius: 16
        color: Theme.surface
    }

    contentItem: ColumnLayout {
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 12
            spacing: 8
            Icon {
                name: "star"
                size: Math.round(22 * root.textScale)
                color: Theme.readable("#FFC107")
            }
            Label {
                objectName: "favoritesDialogTitle"
                Layout.fillWidth: true
                text: root.favorites.title
                textFormat: Text.PlainText
                font.pixelSize: Math.round(17 * root.textScale)
                font.bold: true
                color: Theme.textPrimary
                elide: Text.ElideRight
                Accessible.role: Accessible.Heading
            }
            IconButton {
                objectName: "favoritesDialogClose"
                text: qsTr("Cerrar")
                iconName: "close"
                onClicked: root.close()
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.25)
        }

        Label {
            objectName: "favoritesDialogEmpty"
            visible: root.favorites.count === 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 24
            text: root.favorites.emptyText
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            font.pixelSize: Math.round(14 * root.textScale)
            color: Theme.textSecondary
        }

        TextScaledList {
            objectName: "favoritesDialogList"
            visible: root.favorites.count > 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: root.favorites
            textScale: root.textScale
            boundsBehavior: Flickable.StopAtBounds
            Accessible.role: Accessible.List
            Accessible.name: qsTr("Mis favoritos")
            ScrollBar.vertical: ScrollBar {}

            delegate: ItemDelegate {
                id: favorite
                required property int index
                required property string nick
                required property string messageText
                required property string conversation
                required property string timeText
                required property bool starred
                readonly property real textScale: (ListView.view as TextScaledList).textScale

                width: ListView.view.width
                Accessible.name: nick + ": " + messageText
                // The list's model is the favourites themselves.
                onClicked: favorite.ListView.view.model.choose(favorite.index)

                contentItem: RowLayout {
                    spacing: 10
                    Icon {
                        name: "chat_bubble_outline"
                        size: Math.round(20 * favorite.textScale)
                        color: Theme.textSecondary
                        Layout.alignment: Qt.AlignTop
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            Layout.fillWidth: true
                            text: favorite.nick + ": " + favorite.messageText
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            font.pixelSize: Math.round(14 * favorite.textScale)
                            color: Theme.textPrimary
                        }
                        Label {
                            Layout.fillWidth: true
                            text: favorite.conversation + " · " + favorite.timeText
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.pixelSize: Math.round(12 * favorite.textScale)
                            color: Theme.textSecondary
                        }
                    }
                    IconButton {
                        objectName: "favoriteStar_" + favorite.index
                        text: favorite.starred ? qsTr("Quitar de favoritos") : qsTr("Marcar como favorito")
                        iconName: favorite.starred ? "star" : "star_border"
                        iconColor: "#FFC107"
                        onClicked: favorite.ListView.view.model.toggleStar(favorite.index)
                    }
                }
            }
        }
    }
}
