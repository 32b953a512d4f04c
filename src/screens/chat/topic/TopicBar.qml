import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Chat
import Wyrmlight.Controls

// The 40 px strip above the messages: the channel's topic and tools (form
// A), a channel without a topic (B), or whom a private conversation is with
// (C). Every choice is the bar's state; this draws it.
Item {
    id: root
    objectName: "topicBar"

    property TopicBarState bar
    readonly property string form: bar ? bar.form : ""
    readonly property color green: "#4CAF50"
    // The icons of form A, on the primary-to-secondary band.
    readonly property color bandIcon: Qt.rgba(Theme.onBand.r, Theme.onBand.g, Theme.onBand.b, 0.85)

    implicitHeight: 40
    visible: form !== ""

    function withAlpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    component BarButton: IconButton {
        implicitWidth: 32
        implicitHeight: 32
        iconSize: 20
    }

    // Form A's shadow: the primary colour, 2 px down.
    Rectangle {
        visible: root.form === "A"
        anchors.fill: parent
        anchors.topMargin: 2
        anchors.bottomMargin: -2
        color: root.withAlpha(Theme.primary, 0.3)
    }
    Rectangle {
        objectName: "topicBarBackground"
        anchors.fill: parent
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop {
                position: 0
                color: root.form === "A" ? Theme.primary
                     : root.form === "B" ? root.withAlpha(Theme.primary, 0.2)
                     : root.withAlpha(Theme.accent, 0.2)
            }
            GradientStop {
                position: 1
                color: root.form === "A" ? Theme.secondary
                     : root.form === "B" ? root.withAlpha(Theme.secondary, 0.2)
                     : root.withAlpha(Theme.accent, 0.1)
            }
        }
    }

    // --- A: a channel with a topic -------------------------------------------
    RowLayout {
        objectName: "topicFormA"
        visible: root.form === "A"
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 6
        spacing: 0

        AnimatedTopicText {
            objectName: "topicText"
            topic: root.bar ? root.bar.topic : ""
            clip: true
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
        Rectangle {
            objectName: "officialBadge"
            visible: root.bar && root.bar.officialBadge
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            implicitWidth: officialRow.implicitWidth + 12
            implicitHeight: 20
            radius: 4
            color: Qt.rgba(1, 1, 1, 0.25)
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.5)
            Row {
                id: officialRow
                anchors.centerIn: parent
                spacing: 4
                Icon { name: "verified"; size: 12; color: Theme.onBand; anchors.verticalCenter: parent.verticalCenter }
                Label {
                    text: qsTr("Canal Oficial")
                    color: Theme.onBand
                    font.pixelSize: 10
                    font.bold: true
                    font.letterSpacing: 0.5
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
        Rectangle {
            objectName: "translationBadge"
            visible: root.bar && root.bar.translationBadge
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            implicitWidth: translationRow.implicitWidth + 12
            implicitHeight: 20
            radius: 4
            color: root.withAlpha(root.green, 0.4)
            border.width: 1
            border.color: Qt.rgba(0.41, 0.94, 0.68, 0.6)
            Row {
                id: translationRow
                anchors.centerIn: parent
                spacing: 4
                Icon { name: "translate"; size: 12; color: Theme.onBand; anchors.verticalCenter: parent.verticalCenter }
                Label {
                    text: qsTr("Traducción activada")
                    color: Theme.onBand
                    font.pixelSize: 10
                    font.bold: true
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
        BarButton {
            objectName: "channelKeyButton"
            visible: root.bar && root.bar.showKeyButton
            Layout.leftMargin: 8
            text: qsTr("Ver clave de la sala")
            iconName: "vpn_key"
            iconColor: root.bandIcon
            onClicked: root.bar.openKeyDialog()
        }
        BarButton {
            id: moderationButton
            objectName: "moderationMenuButton"
            visible: root.bar && root.bar.showModerationMenu
            text: qsTr("Gestión del canal")
            iconName: "shield"
            iconColor: root.bandIcon
            onClicked: {
                // The key row is decided as the menu opens.
                moderationRows.model = root.bar.moderationMenuItems()
                moderationMenu.popup(moderationButton, 0, moderationButton.height)
            }
            Menu {
                id: moderationMenu
                objectName: "moderationMenu"
                background: Rectangle {
                    implicitWidth: 220
                    radius: 8
                    color: Theme.surface
                    border.width: 1
                    border.color: Theme.primary
                }
                Repeater {
                    id: moderationRows
                    MenuItem {
                        id: moderationItem
                        required property var modelData
                        objectName: "moderationItem_" + modelData.value
                        height: 48
                        text: modelData.label
                        contentItem: Row {
                            spacing: 8
                            Icon { name: moderationItem.modelData.icon; size: 20; color: Theme.textPrimary; anchors.verticalCenter: parent.verticalCenter }
                            Label { text: moderationItem.modelData.label; color: Theme.textPrimary; anchors.verticalCenter: parent.verticalCenter }
                        }
                    }
                    // A repeated item sees nothing outside itself: its choice
                    // is tied to the bar as it is made.
                    onItemAdded: (index, item) => {
                        const entry = item as MenuItem
                        moderationMenu.insertItem(index, entry)
                        const value = moderationRows.model[index].value
                        entry.triggered.connect(() => root.bar.chooseModerationItem(value))
                    }
                    onItemRemoved: (index, item) => moderationMenu.removeItem(item)
                }
            }
        }
        BarButton {
            objectName: "massScareButton"
            text: qsTr("Enviar susto masivo")
            iconName: "favorite"
            iconSize: 18
            iconColor: Theme.onBand
            onClicked: root.bar.sendMassScare()
        }
        BarButton {
            objectName: "clearHistoryButton"
            text: root.bar ? root.bar.clearHistoryTooltip : ""
            iconName: "cleaning_services"
            iconColor: root.bandIcon
            onClicked: root.bar.requestClearHistory()
        }
    }

    // --- B: a channel without a topic -----------------------------------------
    RowLayout {
        objectName: "topicFormB"
        visible: root.form === "B"
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 6
        spacing: 0

        Label {
            objectName: "noTopicText"
            text: qsTr("Sin tema establecido")
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.italic: true
            color: Theme.textSecondary
            elide: Text.ElideRight
            maximumLineCount: 1
            Layout.fillWidth: !translationB.visible
            Layout.maximumWidth: implicitWidth
        }
        Row {
            id: translationB
            objectName: "translationBadgeB"
            visible: root.bar && root.bar.translationBadge
            Layout.leftMargin: 12
            spacing: 4
            Icon { name: "translate"; size: 14; color: root.green; anchors.verticalCenter: parent.verticalCenter }
            Label {
                text: qsTr("Traducción activada")
                color: root.green
                font.pixelSize: 11
                font.bold: true
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        Item { Layout.fillWidth: true }
        BarButton {
            objectName: "massScareButtonB"
            text: qsTr("Enviar susto masivo")
            iconName: "favorite"
            iconSize: 18
            iconColor: Theme.primaryText
            onClicked: root.bar.sendMassScare()
        }
        BarButton {
            objectName: "clearHistoryButtonB"
            Layout.leftMargin: 4
            text: root.bar ? root.bar.clearHistoryTooltip : ""
            iconName: "cleaning_services"
            iconColor: Theme.textSecondary
            onClicked: root.bar.requestClearHistory()
        }
    }

    // --- C: a private conversation ---------------------------------------------
    Row {
        id: formC
        objectName: "topicFormC"
        visible: root.form === "C"
        anchors.centerIn: parent
        // Room for the two texts beside the icon and the three buttons;
        // they are cut when the bar is narrower.
        readonly property real textRoom: Math.max(60, root.width - 16 - 16 - 6 - 8 - 32 - 12 - 32 - 32)

        Icon { name: "person"; size: 16; color: Theme.accentText; anchors.verticalCenter: parent.verticalCenter }
        Item { width: 6; height: 1 }
        Label {
            text: qsTr("Mensaje Privado con ")
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.italic: true
            color: Theme.textSecondary
            elide: Text.ElideRight
            maximumLineCount: 1
            width: Math.min(implicitWidth, Math.max(30, formC.textRoom - peerNick.width))
            anchors.verticalCenter: parent.verticalCenter
        }
        Label {
            id: peerNick
            objectName: "privatePeerNick"
            text: root.bar ? root.bar.conversation : ""
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.bold: true
            color: Theme.accentText
            elide: Text.ElideRight
            maximumLineCount: 1
            width: Math.min(implicitWidth, formC.textRoom / 2)
            anchors.verticalCenter: parent.verticalCenter
        }
        Item { width: 8; height: 1 }
        BarButton {
            objectName: "whoisButton"
            text: qsTr("Whois (información de usuario)")
            iconName: "person_search"
            iconColor: Theme.accentText
            anchors.verticalCenter: parent.verticalCenter
            onClicked: root.bar.requestWhois()
        }
        Item { width: 12; height: 1 }
        BarButton {
            objectName: "ignoreToggle"
            readonly property bool ignored: root.bar !== null && root.bar.peerIgnored
            text: ignored ? qsTr("Designorar usuario") : qsTr("Ignorar usuario")
            iconName: ignored ? "check_circle" : "block"
            iconColor: ignored ? "#4CAF50" : "#F44336"
            anchors.verticalCenter: parent.verticalCenter
            onClicked: root.bar.toggleIgnore()
        }
        BarButton {
            objectName: "clearHistoryButtonC"
            text: root.bar ? root.bar.clearHistoryTooltip : ""
            iconName: "cleaning_services"
            iconColor: Theme.textSecondary
            anchors.verticalCenter: parent.verticalCenter
            onClicked: root.bar.requestClearHistory()
        }
    }

    ChannelKeyDialog {
        id: keyDialog
        bar: root.bar
    }
    ClearChannelHistoryDialog {
        id: clearDialog
        bar: root.bar
    }
    Connections {
        target: root.bar
        function onKeyDialogRequested() { keyDialog.open() }
        function onClearChannelHistoryDialogRequested() { clearDialog.open() }
    }
}
