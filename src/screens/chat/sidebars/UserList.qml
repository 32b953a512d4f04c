import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt.labs.qmlmodels
import Wyrmlight
import Wyrmlight.Controls

// The channel's users under their role headings, as the user list model
// lists them. A tap opens the user's menu, a double tap a private
// conversation; the kiss and the buzz sit at a row's end.
ListView {
    id: root

    // A UserListModel.
    required property var users
    property real textScale: 1

    model: root.users
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    Accessible.role: Accessible.List
    Accessible.name: qsTr("Usuarios")
    // A screen reader reads the rows as they show, top to bottom.
    ReadingOrder { container: root.contentItem }
    ScrollBar.vertical: ScrollBar {
        policy: ScrollBar.AlwaysOn
    }

    // A heading and a user each have a delegate of their own holding the
    // roles they draw; a row reaches the list's text scale and model
    // through its view.
    delegate: DelegateChooser {
        role: "kind"
        DelegateChoice {
            roleValue: "heading"
            Rectangle {
                id: row
                required property string heading
                readonly property UserList view: ListView.view as UserList
                width: ListView.view.width
                implicitHeight: Math.round(26 * row.view.textScale)
                color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.15)
                Label {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    text: row.heading
                    textFormat: Text.PlainText
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: Math.round(11 * row.view.textScale)
                    font.bold: true
                    color: Theme.textSecondary
                    elide: Text.ElideRight
                    Accessible.role: Accessible.Heading
                }
            }
        }
        DelegateChoice {
            // An item delegate, not a plain control: a plain control drops
            // the list-item role it is given once a screen reader listens.
            ItemDelegate {
                id: row
                required property string nick
                required property string prefix
                required property bool isRobot
                required property bool isLiveDj
                required property bool bold
                required property color nickColor
                required property color baseColor
                required property color ringEndColor
                required property string auraSymbol
                required property string genderCode
                required property color genderColor
                required property bool videoMark
                required property var roleLabels
                required property string avatarIcon
                required property string avatarInitial
                required property bool showActions
                required property var letterColors
                readonly property UserList view: ListView.view as UserList
                width: ListView.view.width
                objectName: "userRow_" + row.nick
                implicitHeight: Math.round(54 * row.view.textScale)
                focusPolicy: Qt.NoFocus
                padding: 0
                leftPadding: 8
                // Clear of the scroll bar.
                rightPadding: 14
                hoverEnabled: true
                Accessible.role: Accessible.ListItem
                Accessible.name: row.nick
                Accessible.onPressAction: row.view.users.tap(row.nick)

                background: Rectangle {
                    color: row.hovered ? Theme.hoverColor : "transparent"
                }
                // A tap opens the user's menu; a double tap a private
                // conversation with him (the model tells one from the
                // other). The row's buttons take their own clicks.
                onClicked: row.view.users.click(row.nick)
                onDoubleClicked: row.view.users.doubleClick(row.nick)

                contentItem: RowLayout {
                    spacing: 8

                    UserAvatar {
                        size: Math.round(40 * row.view.textScale)
                        nick: row.nick
                        icon: row.avatarIcon
                        isRobot: row.isRobot
                        rolePrefix: row.prefix
                        badgeText: row.auraSymbol
                        gradientFrom: row.baseColor
                        gradientTo: row.ringEndColor
                        borderWidth: 1
                        borderColor: row.baseColor
                        shadowColor: Qt.rgba(row.baseColor.r, row.baseColor.g, row.baseColor.b, 0.4)
                        shadowOffsetY: 0
                        shadowBlur: 6
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 3
                        Text {
                            visible: row.isLiveDj
                            text: "🎧"
                            font.pixelSize: Math.round(12 * row.view.textScale)
                        }
                        Text {
                            visible: row.auraSymbol !== ""
                            text: row.auraSymbol
                            textFormat: Text.PlainText
                            font.pixelSize: Math.round(12 * row.view.textScale)
                        }
                        // The nick: plain in its colour, or one colour per
                        // letter when the user asked for that.
                        Item {
                            Layout.fillWidth: true
                            Layout.minimumWidth: 16
                            implicitHeight: plainNick.implicitHeight
                            clip: true
                            Text {
                                id: plainNick
                                objectName: "userNick_" + row.nick
                                width: parent.width
                                visible: row.letterColors.length === 0
                                text: row.nick
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.pixelSize: Math.round(12 * row.view.textScale)
                                font.bold: row.bold
                                color: row.nickColor
                            }
                            Row {
                                visible: row.letterColors.length > 0
                                // A repeated letter sees nothing outside itself,
                                // so each one carries what it is drawn with.
                                Repeater {
                                    model: row.letterColors.length > 0
                                           ? row.nick.split("").map((letter, i) => ({
                                                 letter: letter,
                                                 color: row.letterColors[i],
                                                 bold: row.bold,
                                                 pixelSize: Math.round(12 * row.view.textScale)
                                             }))
                                           : []
                                    Text {
                                        required property var modelData
                                        text: modelData.letter
                                        textFormat: Text.PlainText
                                        font.pixelSize: modelData.pixelSize
                                        font.bold: modelData.bold
                                        color: modelData.color
                                    }
                                }
                            }
                        }
                        Rectangle {
                            visible: row.genderCode !== ""
                            implicitWidth: Math.round(17 * row.view.textScale)
                            implicitHeight: implicitWidth
                            radius: 4
                            color: Qt.rgba(row.genderColor.r, row.genderColor.g, row.genderColor.b, 0.18)
                            Icon {
                                anchors.centerIn: parent
                                name: row.genderCode === "M" ? "male" : row.genderCode === "F" ? "female" : "transgender"
                                size: Math.round(13 * row.view.textScale)
                                color: row.genderColor
                            }
                        }
                        Icon {
                            visible: row.videoMark
                            name: "videocam"
                            size: Math.round(14 * row.view.textScale)
                            color: "#9CCC65"
                            ToolTip.visible: videoHover.hovered && Window.window !== null
                            ToolTip.text: qsTr("En videoconferencia")
                            HoverHandler { id: videoHover }
                        }
                        // Each label carries the text scale it is drawn by.
                        Repeater {
                            model: row.roleLabels.map(label => ({ label: label, textScale: row.view.textScale }))
                            Rectangle {
                                id: roleChip
                                required property var modelData
                                readonly property var label: modelData.label
                                implicitWidth: labelText.implicitWidth + 8
                                implicitHeight: Math.round(15 * modelData.textScale)
                                radius: 4
                                color: label.fill
                                border.width: 1
                                border.color: label.color
                                Text {
                                    id: labelText
                                    anchors.centerIn: parent
                                    text: roleChip.label.text
                                    textFormat: Text.PlainText
                                    font.pixelSize: Math.round(9 * roleChip.modelData.textScale)
                                    font.bold: true
                                    color: roleChip.label.textColor
                                }
                            }
                        }
                    }

                    ToolButton {
                        id: kissButton
                        objectName: "kissButton_" + row.nick
                        visible: row.showActions
                        text: "💋"
                        font.pixelSize: Math.round(16 * row.view.textScale)
                        implicitWidth: Math.round(30 * row.view.textScale)
                        Accessible.name: qsTr("Enviar un beso a %1").arg(row.nick)
                        ToolTip.visible: hovered && Window.window !== null
                        ToolTip.text: qsTr("Enviar un beso")
                        onClicked: row.view.users.sendKiss(row.nick)
                        background: Rectangle {
                            radius: width / 2
                            color: kissButton.down ? Theme.focusColor : (kissButton.hovered ? Theme.hoverColor : "transparent")
                        }
                    }
                    IconButton {
                        objectName: "buzzButton_" + row.nick
                        visible: row.showActions
                        text: qsTr("Enviar un zumbido")
                        Accessible.name: qsTr("Enviar un zumbido a %1").arg(row.nick)
                        iconName: "vibration"
                        iconColor: "#009688"
                        iconSize: Math.round(18 * row.view.textScale)
                        implicitWidth: Math.round(30 * row.view.textScale)
                        implicitHeight: implicitWidth
                        onClicked: row.view.users.buzz(row.nick)
                    }
                }
            }
        }
    }
}
