pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Configuración del perfil": a sheet from the bottom edge with five
// switches over the user's own stored display settings. The switches show
// the stored values and follow them; ProfileSettingsState changes and
// stores one setting per flip.
Drawer {
    id: root

    objectName: "profileSettingsSheet"
    // A popup has no title: its item, the node a screen reader meets,
    // carries the name.
    Component.onCompleted: root.contentItem.parent.Accessible.name = qsTr("Configuración del perfil")
    edge: Qt.BottomEdge
    modal: true
    width: parent ? parent.width : 560
    height: Math.min(content.implicitHeight, parent ? parent.height * 0.7 : 600)
    padding: 0

    readonly property ProfileSettingsState settings: sheetState

    ProfileSettingsState {
        id: sheetState
    }

    background: Item {
        Rectangle {
            width: Math.min(parent.width, 600)
            height: parent.height + radius
            anchors.horizontalCenter: parent.horizontalCenter
            color: Theme.surface
            radius: 20
        }
    }

    ColumnLayout {
        id: content
        width: Math.min(parent.width, 600)
        height: root.height
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 0

        // The drag handle.
        Rectangle {
            Layout.topMargin: 8
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 40
            implicitHeight: 4
            radius: 2
            color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.3)
        }
        RowLayout {
            spacing: 12
            Layout.fillWidth: true
            Layout.margins: 16
            Icon {
                name: "settings"
                size: 24
                color: Theme.primaryText
            }
            Label {
                text: qsTr("Configuración del perfil")
                color: Theme.textPrimary
                font.pixelSize: 18
                font.bold: true
                elide: Text.ElideRight
                Layout.fillWidth: true
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            IconButton {
                objectName: "profileSettingsClose"
                text: qsTr("Cerrar")
                iconName: "close"
                iconColor: Theme.textSecondary
                onClicked: root.close()
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.25)
        }
        ListView {
            id: list
            objectName: "profileSettingsList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: contentHeight
            implicitHeight: contentHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: sheetState
            ScrollBar.vertical: ScrollBar {}
            delegate: Item {
                id: tile
                required property int index
                required property string title
                required property string subtitle
                required property string iconName
                required property color tint
                required property bool value

                width: ListView.view.width
                implicitHeight: tileRow.implicitHeight + 20

                RowLayout {
                    id: tileRow
                    x: 16
                    width: parent.width - 32
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 16
                    Rectangle {
                        implicitWidth: 40
                        implicitHeight: 40
                        radius: 8
                        color: Qt.rgba(tile.tint.r, tile.tint.g, tile.tint.b, 0.15)
                        Icon {
                            anchors.centerIn: parent
                            name: tile.iconName
                            size: 22
                            color: tile.tint
                        }
                    }
                    ColumnLayout {
                        spacing: 2
                        Layout.fillWidth: true
                        Label {
                            text: tile.title
                            color: Theme.textPrimary
                            font.pixelSize: 14
                            font.weight: Font.Medium
                            wrapMode: Text.Wrap
                            Layout.fillWidth: true
                        }
                        Label {
                            text: tile.subtitle
                            color: Theme.textSecondary
                            font.pixelSize: 12
                            wrapMode: Text.Wrap
                            Layout.fillWidth: true
                        }
                    }
                    UserProfileSwitch {
                        objectName: "profileSettingsSwitch_" + tile.index
                        value: tile.value
                        tint: tile.tint
                        Accessible.name: tile.title
                        onRequested: (on) => sheetState.setValue(tile.index, on)
                    }
                }
            }
        }
    }
}
