pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// One WHOIS answer as a read-only card: who the user is, the connection,
// the server, the away and activity state, the official-robot and staff
// banners and the channels. "Cerrar", ✕ and a tap outside close it.
Dialog {
    id: root
    objectName: "whoisDialog"

    // A WhoisRecord.
    property var record
    property bool isBot: false
    property bool isOfficialBot: false
    property real textScale: 1

    readonly property color _warning: "#FFA500"
    readonly property color _success: Theme.isDark ? "#66BB6A" : "#2E7D32"
    readonly property color _gold: "#FFD700"

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(600, parent ? parent.width - 32 : 600)
    height: Math.min(implicitHeight, 700, parent ? parent.height - 32 : 700)
    padding: 0
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    // The title names the dialog to screen readers; the card draws its own.
    title: qsTr("WHOIS de %1").arg(dialogState.nick)
    header: null
    footer: null

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }

    WhoisDialogState {
        id: dialogState
        record: root.record
    }

    background: Item {
        SoftShadow {
            anchors.fill: parent
            radius: 16
            blur: 14
            offsetY: 6
        }
        Rectangle {
            anchors.fill: parent
            radius: 16
            color: Theme.surface
        }
    }

    component InfoRow: RowLayout {
        id: infoRow
        property string icon
        property string label
        property string value
        property color valueColor: Theme.textPrimary
        spacing: 8
        Layout.fillWidth: true
        Layout.bottomMargin: 12
        Icon {
            name: infoRow.icon
            size: 16
            color: Theme.textSecondary
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 1
        }
        Label {
            text: qsTr("%1:").arg(infoRow.label)
            textFormat: Text.PlainText
            color: Theme.textSecondary
            font.pixelSize: 13 * root.textScale
            font.weight: Font.Medium
            Layout.preferredWidth: 140
            Layout.alignment: Qt.AlignTop
            elide: Text.ElideRight
        }
        Label {
            text: infoRow.value
            textFormat: Text.PlainText
            color: infoRow.valueColor
            font.pixelSize: 13 * root.textScale
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
        }
    }

    contentItem: ColumnLayout {
        spacing: 0

        // Header.
        Rectangle {
            objectName: "whoisHeader"
            Layout.fillWidth: true
            implicitHeight: headerRow.implicitHeight + 32
            radius: 16
            // Opaque, so the strip that squares the lower corners does not
            // show as a darker band.
            color: Qt.tint(Theme.surface, Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.12))
            // Square the band's lower corners.
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 16
                color: parent.color
            }
            RowLayout {
                id: headerRow
                anchors.fill: parent
                anchors.margins: 16
                spacing: 12
                Rectangle {
                    objectName: "whoisBadge"
                    implicitWidth: 48
                    implicitHeight: 48
                    radius: 10
                    color: root.isBot ? root._warning : Theme.primary
                    Icon {
                        anchors.centerIn: parent
                        name: root.isBot ? "smart_toy" : "person"
                        size: 28
                        color: Theme.contrastOn(root.isBot ? root._warning : Theme.primary)
                    }
                }
                ColumnLayout {
                    spacing: 2
                    Layout.fillWidth: true
                    Label {
                        objectName: "whoisNick"
                        text: root.isBot ? dialogState.nick + " 🤖" : dialogState.nick
                        textFormat: Text.PlainText
                        font.pixelSize: 20 * root.textScale
                        font.bold: true
                        color: Theme.textPrimary
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    Label {
                        objectName: "whoisRealName"
                        visible: dialogState.realName !== ""
                        text: dialogState.realName
                        textFormat: Text.PlainText
                        font.pixelSize: 14 * root.textScale
                        color: Theme.textSecondary
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                }
                IconButton {
                    objectName: "whoisCloseButton"
                    text: qsTr("Cerrar")
                    iconName: "close"
                    Layout.alignment: Qt.AlignTop
                    onClicked: root.close()
                }
            }
        }

        // Body.
        ScrollView {
            id: scroller
            objectName: "whoisBody"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: body.implicitHeight + 40
            contentWidth: availableWidth
            contentHeight: body.implicitHeight + 20
            clip: true

            ColumnLayout {
                id: body
                x: 20
                y: 20
                width: scroller.availableWidth - 40
                spacing: 0

                Repeater {
                    model: dialogState.rows
                    delegate: ColumnLayout {
                        id: line
                        required property var modelData
                        required property int index
                        readonly property bool isSection: modelData.kind === "section"
                        spacing: 0
                        Layout.fillWidth: true
                        Layout.topMargin: isSection && index > 0 ? 8 : 0
                        Label {
                            visible: line.isSection
                            text: line.modelData.label
                            textFormat: Text.PlainText
                            font.pixelSize: 16 * root.textScale
                            font.bold: true
                            color: Theme.primaryText
                            bottomPadding: 10
                        }
                        InfoRow {
                            visible: !line.isSection
                            icon: line.modelData.icon
                            label: line.modelData.label
                            value: line.modelData.value
                            valueColor: line.modelData.tone === "success" ? root._success
                                      : line.modelData.tone === "warning" ? root._warning : Theme.textPrimary
                        }
                    }
                }

                // The network's official robot of its main channel.
                Rectangle {
                    objectName: "whoisOfficialBanner"
                    visible: root.isOfficialBot
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    implicitHeight: officialRow.implicitHeight + 28
                    radius: 12
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: root._gold }
                        GradientStop { position: 1; color: "#FFA500" }
                    }
                    Rectangle {
                        anchors.fill: parent
                        anchors.margins: 2
                        radius: 10
                        color: Theme.surface
                        Rectangle {
                            anchors.fill: parent
                            radius: 10
                            color: Qt.rgba(1, 0.84, 0, 0.1)
                        }
                    }
                    RowLayout {
                        id: officialRow
                        anchors.fill: parent
                        anchors.margins: 14
                        spacing: 12
                        Rectangle {
                            implicitWidth: 40
                            implicitHeight: 40
                            radius: 20
                            color: root._gold
                            Label {
                                anchors.centerIn: parent
                                text: "🤖"
                                font.pixelSize: 20
                            }
                        }
                        ColumnLayout {
                            spacing: 2
                            Layout.fillWidth: true
                            Label {
                                text: qsTr("Robot Oficial del Canal Orbelnet")
                                font.pixelSize: 15 * root.textScale
                                font.bold: true
                                // The gold itself is unreadable on a light card.
                                color: Theme.isDark ? root._gold : "#B8860B"
                                wrapMode: Text.Wrap
                                Layout.fillWidth: true
                            }
                            Label {
                                text: qsTr("Bot oficial de la red Orbelnet que gestiona el canal #orbelnet")
                                font.pixelSize: 13 * root.textScale
                                color: Theme.textSecondary
                                wrapMode: Text.Wrap
                                Layout.fillWidth: true
                            }
                        }
                    }
                }

                // Staff.
                Rectangle {
                    objectName: "whoisStaffBanner"
                    visible: dialogState.isStaff
                    Layout.fillWidth: true
                    Layout.topMargin: root.isOfficialBot ? 20 : 8
                    implicitHeight: staffRow.implicitHeight + 28
                    radius: 12
                    color: Qt.rgba(1, 0.647, 0, 0.12)
                    border.width: 1
                    border.color: root._warning
                    RowLayout {
                        id: staffRow
                        anchors.fill: parent
                        anchors.margins: 14
                        spacing: 12
                        Icon {
                            name: "shield"
                            size: 28
                            color: root._warning
                        }
                        ColumnLayout {
                            spacing: 2
                            Layout.fillWidth: true
                            Label {
                                text: qsTr("Staff / Operador IRC")
                                font.pixelSize: 15 * root.textScale
                                font.bold: true
                                color: Theme.isDark ? root._warning : "#C77800"
                                wrapMode: Text.Wrap
                                Layout.fillWidth: true
                            }
                            Label {
                                visible: dialogState.staffRole !== ""
                                text: dialogState.staffRole
                                textFormat: Text.PlainText
                                font.pixelSize: 13 * root.textScale
                                color: Theme.textSecondary
                                wrapMode: Text.Wrap
                                Layout.fillWidth: true
                            }
                        }
                    }
                }

                // Channels.
                Label {
                    objectName: "whoisChannelsTitle"
                    visible: dialogState.channels.length > 0
                    text: dialogState.channelsTitle
                    textFormat: Text.PlainText
                    font.pixelSize: 16 * root.textScale
                    font.bold: true
                    color: Theme.primaryText
                    bottomPadding: 10
                    Layout.topMargin: 20
                }
                Flow {
                    objectName: "whoisChannels"
                    visible: dialogState.channels.length > 0
                    Layout.fillWidth: true
                    spacing: 6
                    Repeater {
                        model: dialogState.channels
                        delegate: Rectangle {
                            id: tag
                            required property string modelData
                            width: tagText.implicitWidth + 16
                            height: tagText.implicitHeight + 8
                            radius: 12
                            color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.14)
                            border.width: 1
                            border.color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.4)
                            Label {
                                id: tagText
                                anchors.centerIn: parent
                                text: tag.modelData
                                textFormat: Text.PlainText
                                font.pixelSize: 12 * root.textScale
                                color: Theme.primaryText
                            }
                        }
                    }
                }
                Item { implicitHeight: 20 }
            }
        }

        // Footer.
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 12
            Item { Layout.fillWidth: true }
            DialogTextButton {
                objectName: "whoisFooterClose"
                text: qsTr("Cerrar")
                textScale: root.textScale
                onClicked: root.close()
            }
        }
    }
}
