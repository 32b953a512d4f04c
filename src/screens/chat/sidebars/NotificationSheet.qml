import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// The notification sheet of one conversation (a long press on its entry):
// a sheet from the bottom edge whose rows show and change the stored
// settings. A level, the channel tools, the archive row and the nick
// recovery close it; the switches and the sound choice keep it open.
Drawer {
    id: root

    // A ChannelNotificationSheet.
    required property var sheet
    property real textScale: 1

    objectName: "notificationSheet"
    // A popup has no title: its item, the node a screen reader meets,
    // carries the name.
    Component.onCompleted: root.contentItem.parent.Accessible.name = qsTr("Notificaciones")
    edge: Qt.BottomEdge
    modal: true
    // Across the window; its rows keep to a readable width in the middle.
    width: parent ? parent.width : 560
    height: Math.min(content.implicitHeight + 24, parent ? parent.height * 0.9 : 700)
    padding: 0

    Connections {
        target: root.sheet
        function onCloseRequested() { root.close() }
    }

    background: Item {
        Rectangle {
            width: Math.min(parent.width, 560)
            height: parent.height + radius
            anchors.horizontalCenter: parent.horizontalCenter
            color: Theme.surface
            radius: 16
        }
    }

    component SheetRow: ItemDelegate {
        id: sheetRow
        property string iconName
        property string subtitle
        property real textScale: 1
        Layout.fillWidth: true
        Accessible.name: text
        contentItem: RowLayout {
            spacing: 12
            Icon {
                name: sheetRow.iconName
                size: Math.round(22 * sheetRow.textScale)
                color: Theme.textSecondary
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Label {
                    Layout.fillWidth: true
                    text: sheetRow.text
                    textFormat: Text.PlainText
                    font.pixelSize: Math.round(14 * sheetRow.textScale)
                    color: Theme.textPrimary
                    elide: Text.ElideRight
                }
                Label {
                    Layout.fillWidth: true
                    visible: sheetRow.subtitle !== ""
                    text: sheetRow.subtitle
                    textFormat: Text.PlainText
                    font.pixelSize: Math.round(12 * sheetRow.textScale)
                    color: Theme.textSecondary
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    component SheetSwitch: SwitchDelegate {
        id: sheetSwitch
        property string subtitle
        property real textScale: 1
        // The stored value; the switch asks for the other one when used.
        property bool value
        signal changeRequested()
        Layout.fillWidth: true
        checked: value
        Accessible.name: text
        onToggled: {
            changeRequested()
            checked = Qt.binding(() => sheetSwitch.value)
        }
        contentItem: ColumnLayout {
            spacing: 0
            Label {
                Layout.fillWidth: true
                Layout.rightMargin: sheetSwitch.indicator.width + 8
                text: sheetSwitch.text
                textFormat: Text.PlainText
                font.pixelSize: Math.round(14 * sheetSwitch.textScale)
                color: Theme.textPrimary
                elide: Text.ElideRight
            }
            Label {
                Layout.fillWidth: true
                Layout.rightMargin: sheetSwitch.indicator.width + 8
                visible: sheetSwitch.subtitle !== ""
                text: sheetSwitch.subtitle
                textFormat: Text.PlainText
                font.pixelSize: Math.round(12 * sheetSwitch.textScale)
                color: Theme.textSecondary
                wrapMode: Text.Wrap
            }
        }
    }

    component Divider: Rectangle {
        Layout.fillWidth: true
        Layout.topMargin: 4
        Layout.bottomMargin: 4
        implicitHeight: 1
        color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.25)
    }

    Flickable {
        width: Math.min(parent.width, 560)
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.topMargin: 12
        anchors.bottomMargin: 12
        contentHeight: content.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: content
            width: parent.width
            spacing: 0

            Label {
                objectName: "notificationSheetTitle"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.bottomMargin: 6
                text: root.sheet.title
                textFormat: Text.PlainText
                font.pixelSize: Math.round(16 * root.textScale)
                font.bold: true
                color: Theme.textPrimary
                elide: Text.ElideRight
                Accessible.role: Accessible.Heading
            }

            SheetSwitch {
                textScale: root.textScale
                objectName: "doNotDisturbSwitch"
                text: qsTr("No molestar")
                subtitle: qsTr("Desactiva sonidos y notificaciones")
                value: root.sheet.doNotDisturb
                onChangeRequested: root.sheet.toggleDoNotDisturb()
            }
            Divider {}
            // The options take their text size from this control; the
            // sheet's level and its choice are tied to each option as it is
            // made, as a repeated option sees nothing outside itself.
            Control {
                Layout.fillWidth: true
                padding: 0
                font.pixelSize: Math.round(14 * root.textScale)
                contentItem: ColumnLayout {
                    spacing: 0
                    Repeater {
                        model: root.sheet.levelTexts
                        RadioDelegate {
                            id: levelOption
                            required property int index
                            required property string modelData
                            objectName: "levelOption_" + index
                            Layout.fillWidth: true
                            text: modelData
                            Accessible.name: text
                            contentItem: Label {
                                rightPadding: levelOption.indicator.width + levelOption.spacing
                                text: levelOption.text
                                textFormat: Text.PlainText
                                font: levelOption.font
                                color: Theme.textPrimary
                                elide: Text.ElideRight
                                verticalAlignment: Text.AlignVCenter
                            }
                        }
                        onItemAdded: (index, item) => {
                            const option = item as RadioDelegate
                            option.checked = Qt.binding(() => root.sheet.levelIndex === index)
                            option.clicked.connect(() => root.sheet.chooseLevel(index))
                        }
                    }
                }
            }
            Divider {}
            SheetSwitch {
                textScale: root.textScale
                objectName: "soundForPrivatesSwitch"
                text: qsTr("Sonido para privados")
                value: root.sheet.soundForPrivates
                onChangeRequested: root.sheet.toggleSoundForPrivates()
            }
            SheetSwitch {
                textScale: root.textScale
                objectName: "soundForMentionsSwitch"
                text: qsTr("Sonido para menciones")
                value: root.sheet.soundForMentions
                onChangeRequested: root.sheet.toggleSoundForMentions()
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 12
                spacing: 8
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    Label {
                        text: qsTr("Sonido de mención")
                        textFormat: Text.PlainText
                        font.pixelSize: Math.round(14 * root.textScale)
                        color: Theme.textPrimary
                    }
                    Label {
                        Layout.fillWidth: true
                        text: root.sheet.mentionSoundText
                        textFormat: Text.PlainText
                        font.pixelSize: Math.round(12 * root.textScale)
                        color: Theme.textSecondary
                        elide: Text.ElideRight
                    }
                }
                ComboBox {
                    objectName: "mentionSoundChoice"
                    Layout.preferredWidth: Math.round(200 * root.textScale)
                    model: root.sheet.mentionSoundTexts
                    currentIndex: root.sheet.mentionSoundIndex
                    Accessible.name: qsTr("Sonido de mención")
                    onActivated: (index) => root.sheet.chooseMentionSound(index)
                }
            }

            SheetRow {
                textScale: root.textScale
                objectName: "insightsRow"
                visible: root.sheet.showChannelTools
                iconName: "insights"
                text: qsTr("Ver insights del canal")
                subtitle: qsTr("Actividad local, usuarios más activos")
                onClicked: root.sheet.openInsights()
            }
            Divider { visible: root.sheet.showChannelTools }
            SheetRow {
                textScale: root.textScale
                objectName: "templatesRow"
                visible: root.sheet.showChannelTools
                iconName: "rule"
                text: qsTr("Plantillas de moderación")
                subtitle: qsTr("Insertar mensajes rápidos de aviso")
                onClicked: root.sheet.openModerationTemplates()
            }
            Divider { visible: root.sheet.showArchiveRow }
            SheetRow {
                textScale: root.textScale
                objectName: "archiveRow"
                visible: root.sheet.showArchiveRow
                iconName: root.sheet.archiveIcon
                text: root.sheet.archiveText
                subtitle: "Mueve este privado a la sección de “Privados archivados”"
                onClicked: root.sheet.toggleArchive()
            }
            Divider { visible: root.sheet.showRecoverNick }
            SheetRow {
                textScale: root.textScale
                objectName: "recoverNickRow"
                visible: root.sheet.showRecoverNick
                iconName: "lock_open"
                text: qsTr("Recover nick")
                subtitle: qsTr("Recuperar tu nick bloqueado con contraseña")
                onClicked: root.sheet.openRecoverNick()
            }
        }
    }
}
