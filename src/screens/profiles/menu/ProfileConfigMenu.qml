pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// The own-profile menu: a sheet from the bottom edge about one nick, with
// its avatar on top and the profile, appearance, tool, staff and werewolf
// entries below. openMenu(nick) builds the entries once (staff section and
// operator subtitle stay as they were then); a tap on an entry closes the
// sheet before the entry acts (ProfileConfigMenuState decides what).
Drawer {
    id: root
    objectName: "profileConfigMenu"
    // A popup has no title: its item, the node a screen reader meets,
    // carries the name.
    Component.onCompleted: root.contentItem.parent.Accessible.name = qsTr("Configuración del perfil")

    property real textScale: 1
    readonly property ProfileConfigMenuState menuState: menuLogic

    function openMenu(nick) {
        menuLogic.open(nick)
        entryList.positionViewAtBeginning()
        root.open()
    }

    edge: Qt.BottomEdge
    modal: true
    width: parent ? parent.width : 560
    height: (parent ? parent.height : 720) * 0.85
    padding: 0
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }

    ProfileConfigMenuState {
        id: menuLogic
        onCloseRequested: root.close()
    }

    background: Item {
        Rectangle {
            width: Math.min(parent.width, 640)
            height: parent.height + radius
            anchors.horizontalCenter: parent.horizontalCenter
            radius: 24
            color: Theme.surface
        }
    }

    Item {
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 640)
        height: parent.height

        // The drag handle.
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 12
            width: 40
            height: 4
            radius: 2
            color: Qt.rgba(Theme.textPrimary.r, Theme.textPrimary.g, Theme.textPrimary.b, 0.3)
        }

        Flickable {
            id: entryList
            objectName: "profileConfigMenuEntries"
            anchors.fill: parent
            // Below the handle and the close button, so no entry scrolls under them.
            anchors.topMargin: 52
            clip: true
            contentWidth: width
            contentHeight: content.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            Accessible.role: Accessible.List
            Accessible.name: qsTr("Opciones de perfil")

            function positionViewAtBeginning() { entryList.contentY = 0 }
            function positionViewAtEnd() { entryList.contentY = Math.max(0, entryList.contentHeight - entryList.height) }

            ColumnLayout {
                id: content
                width: entryList.width
                spacing: 0

                // The avatar with its ring and the camera badge; it takes no taps.
                Item {
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: 80
                    implicitHeight: 80
                    UserAvatar {
                        objectName: "profileConfigMenuAvatar"
                        anchors.centerIn: parent
                        nick: menuLogic.nick
                        size: 80
                        isRobot: false
                        square: false
                        showRing: true
                        ringColor: menuLogic.nickColor
                        gradientFrom: menuLogic.nickColor
                        gradientTo: Qt.rgba(menuLogic.nickColor.r, menuLogic.nickColor.g, menuLogic.nickColor.b, 0.7)
                    }
                    Rectangle {
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        width: 26
                        height: 26
                        radius: 13
                        color: Theme.primary
                        border.width: 2
                        border.color: Theme.surface
                        Icon {
                            anchors.centerIn: parent
                            name: "camera_alt"
                            size: 14
                            color: Theme.onPrimary
                        }
                    }
                }
                Label {
                    objectName: "profileConfigMenuNick"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 12
                    Layout.maximumWidth: parent.width - 40
                    text: menuLogic.nick
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.textPrimary
                    font.pixelSize: Math.round(22 * root.textScale)
                    font.bold: true
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                // The "En línea" pill.
                Rectangle {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 4
                    implicitWidth: pill.implicitWidth + 20
                    implicitHeight: pill.implicitHeight + 8
                    radius: 12
                    color: Qt.rgba(0.298, 0.686, 0.314, 0.2)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: onlineLabel.text
                    RowLayout {
                        id: pill
                        anchors.centerIn: parent
                        spacing: 6
                        Rectangle {
                            implicitWidth: 8
                            implicitHeight: 8
                            radius: 4
                            color: "#4CAF50"
                        }
                        Label {
                            id: onlineLabel
                            text: qsTr("En línea")
                            textFormat: Text.PlainText
                            color: "#4CAF50"
                            font.pixelSize: Math.round(12 * root.textScale)
                        }
                    }
                }
                Item { implicitHeight: 20 }
                Repeater {
                    model: menuLogic.entries
                    delegate: ColumnLayout {
                        id: entry
                        required property int index
                        required property string section
                        required property bool firstInSection
                        required property string entryId
                        required property string title
                        required property string subtitle
                        required property string iconName
                        required property string entryColor
                        readonly property color tint: entry.entryColor
                        Layout.fillWidth: true
                        spacing: 0

                        // The section's title, above its first entry, 8 px after the
                        // section before it.
                        Label {
                            visible: entry.firstInSection
                            Layout.fillWidth: true
                            Layout.leftMargin: 20
                            Layout.rightMargin: 20
                            Layout.topMargin: entry.index === 0 ? 4 : 12
                            Layout.bottomMargin: 8
                            text: entry.section.toUpperCase()
                            textFormat: Text.PlainText
                            color: Qt.rgba(Theme.textPrimary.r, Theme.textPrimary.g, Theme.textPrimary.b, 0.5)
                            font.pixelSize: Math.round(11 * root.textScale)
                            font.bold: true
                            font.letterSpacing: 1.2
                            Accessible.role: Accessible.Heading
                            Accessible.name: entry.section
                        }
                        Item {
                            visible: !entry.firstInSection && entry.section === ""
                            implicitHeight: 8
                        }

                        ItemDelegate {
                            id: entryButton
                            objectName: "profileMenuEntry_" + entry.entryId
                            Layout.fillWidth: true
                            Layout.leftMargin: 20
                            Layout.rightMargin: 20
                            leftPadding: 8
                            rightPadding: 8
                            text: entry.title
                            Accessible.name: entry.title
                            Accessible.description: entry.subtitle
                            onClicked: menuLogic.choose(entry.entryId)
                            background: Rectangle {
                                radius: 12
                                color: entryButton.down ? Theme.focusColor
                                                        : (entryButton.hovered || entryButton.visualFocus ? Theme.hoverColor
                                                                                                          : "transparent")
                            }
                            contentItem: RowLayout {
                                spacing: 12
                                Rectangle {
                                    implicitWidth: 38
                                    implicitHeight: 38
                                    radius: 10
                                    color: Qt.rgba(entry.tint.r, entry.tint.g, entry.tint.b, 0.15)
                                    Icon {
                                        anchors.centerIn: parent
                                        name: entry.iconName
                                        size: 22
                                        color: entry.tint
                                    }
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    Label {
                                        Layout.fillWidth: true
                                        text: entry.title
                                        textFormat: Text.PlainText
                                        font.pixelSize: Math.round(15 * root.textScale)
                                        color: Theme.textPrimary
                                        elide: Text.ElideRight
                                    }
                                    Label {
                                        objectName: "profileMenuSubtitle_" + entry.entryId
                                        Layout.fillWidth: true
                                        text: entry.subtitle
                                        textFormat: Text.PlainText
                                        font.pixelSize: Math.round(12 * root.textScale)
                                        color: "#9E9E9E"
                                        wrapMode: Text.Wrap
                                    }
                                }
                                Icon {
                                    name: "chevron_right"
                                    size: 20
                                    color: "#BDBDBD"
                                }
                            }
                        }
                    }
                }
                Item { implicitHeight: 32 }
            }
        }

        IconButton {
            objectName: "profileConfigMenuClose"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.topMargin: 8
            anchors.rightMargin: 8
            iconName: "close"
            iconColor: Qt.rgba(Theme.textPrimary.r, Theme.textPrimary.g, Theme.textPrimary.b, 0.7)
            text: qsTr("Cerrar")
            onClicked: root.close()
        }
    }
}
