pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Estaciones de Radio": every station with its description, song, web
// page and channel; stars stations and plays one. Closes when clicked
// outside.
Popup {
    id: root

    objectName: "radioStationsList"
    // A popup has no title: its item, the node a screen reader meets,
    // carries the name.
    Component.onCompleted: root.contentItem.parent.Accessible.name = qsTr("Estaciones de Radio")
    parent: Overlay.overlay
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? Math.round(parent.width * 0.8) : 400
    height: parent ? Math.round(parent.height * 0.8) : 400
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    padding: 20

    // The dialog's state; read everywhere through the root, as the content
    // is made late.
    readonly property RadioStationsListState listState: RadioStationsListState {
        onCloseRequested: root.close()
    }

    onOpened: root.listState.open()

    background: Rectangle {
        color: Theme.background
        radius: 12
        border.width: 1
        border.color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.3)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8
        Accessible.role: Accessible.Dialog
        Accessible.name: qsTr("Estaciones de Radio")

        RowLayout {
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: qsTr("Estaciones de Radio")
                textFormat: Text.PlainText
                font.pixelSize: 20
                font.bold: true
                color: Theme.textPrimary
                elide: Text.ElideRight
            }
            IconButton {
                objectName: "radioStationsReload"
                text: qsTr("Recargar estaciones")
                iconName: "refresh"
                onClicked: root.listState.reload()
            }
            IconButton {
                objectName: "radioStationsClose"
                text: qsTr("Cerrar")
                iconName: "close"
                onClicked: root.close()
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.3)
        }

        ListView {
            objectName: "radioStationsView"
            visible: !root.listState.empty
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 8
            model: root.listState.stations
            ScrollBar.vertical: ScrollBar {}
            delegate: Rectangle {
                id: card
                required property int index
                required property string name
                required property string title
                required property string currentSong
                required property string namesite
                required property string salon
                required property bool starred
                required property bool active

                objectName: "radioStationCard_" + card.name
                width: ListView.view.width - 12
                implicitHeight: cardColumn.implicitHeight + 20
                radius: 10
                color: card.active ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.2) : Theme.surface
                border.width: card.active ? 1 : 0
                border.color: Theme.primary

                ColumnLayout {
                    id: cardColumn
                    anchors.fill: parent
                    anchors.margins: 10
                    spacing: 4

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        IconButton {
                            objectName: "radioStarButton"
                            text: card.starred ? qsTr("Quitar de favoritos") : qsTr("Añadir a favoritos")
                            iconName: card.starred ? "star" : "star_border"
                            iconColor: card.starred ? "#FFC107" : Theme.textSecondary
                            onClicked: root.listState.toggleStarred(card.index)
                        }
                        IconButton {
                            objectName: "radioStationPlayButton"
                            text: qsTr("Reproducir")
                            iconName: "play_arrow"
                            iconColor: Theme.primaryText
                            onClicked: root.listState.play(card.index)
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                Layout.fillWidth: true
                                text: card.title
                                textFormat: Text.PlainText
                                font.pixelSize: 16
                                font.bold: true
                                color: Theme.textPrimary
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                            }
                            Label {
                                Layout.fillWidth: true
                                visible: card.currentSong !== ""
                                text: card.currentSong
                                textFormat: Text.PlainText
                                font.pixelSize: 12
                                color: Theme.textSecondary
                                elide: Text.ElideRight
                            }
                        }
                    }
                    Label {
                        objectName: "radioStationSite"
                        visible: card.namesite !== ""
                        Layout.fillWidth: true
                        text: card.namesite
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        font.underline: true
                        color: Theme.primaryText
                        elide: Text.ElideRight
                        Accessible.role: Accessible.Link
                        Accessible.name: card.namesite
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: root.listState.openSite(card.index)
                        }
                    }
                    Label {
                        objectName: "radioStationChannel"
                        visible: card.salon !== ""
                        Layout.fillWidth: true
                        text: qsTr("Canal: ") + card.salon
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        font.underline: true
                        color: Theme.textSecondary
                        elide: Text.ElideRight
                        Accessible.role: Accessible.Link
                        Accessible.name: text
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: root.listState.joinChannel(card.index)
                        }
                    }
                }
            }
        }

        Item {
            objectName: "radioStationsEmpty"
            visible: root.listState.empty
            Layout.fillWidth: true
            Layout.fillHeight: true

            Column {
                anchors.centerIn: parent
                spacing: 12
                SmallSpinner {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 32
                    height: 32
                    running: root.listState.empty && root.visible
                    color: Theme.primary
                    lineWidth: 3
                }
                Label {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTr("Cargando estaciones...")
                    textFormat: Text.PlainText
                    color: Theme.textSecondary
                }
                Button {
                    objectName: "radioStationsRetry"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTr("Recargar")
                    flat: true
                    Accessible.name: text
                    onClicked: root.listState.reload()
                    contentItem: Row {
                        spacing: 6
                        Icon {
                            name: "refresh"
                            size: 18
                            color: Theme.primaryText
                        }
                        Label {
                            text: qsTr("Recargar")
                            textFormat: Text.PlainText
                            color: Theme.primaryText
                        }
                    }
                }
            }
        }
    }
}
