pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Nueva multisala": a new room, its key, and the invitations: members of
// the channel on screen, nicks found on the whole network or typed by hand.
// The decisions are the state's; this file only shows them.
Dialog {
    id: root
    objectName: "multisalaDialog"

    property real textScale: 1
    readonly property MultisalaDialogState dialogState: multisala

    // A snack bar for the screen: text, duration, Material icon ("" for
    // none), background colour ("" for the usual one).
    signal snackBarRequested(string text, int durationMs, string icon, string color)
    // Join `name` and make it the current conversation before returning.
    signal joinChannelRequested(string name)

    // Opens the dialog for the conversation `channel` ("" for none); a
    // conversation that is no channel gets a snack bar instead.
    function openFor(channel) {
        if (multisala.open(channel))
            open()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 480, 480)
    modal: true
    padding: 20
    topPadding: 12
    bottomPadding: 0
    title: qsTr("Nueva multisala")
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onClosed: multisala.close()

    MultisalaDialogState {
        id: multisala
        onSnackBarRequested: (text, durationMs, icon, color) => root.snackBarRequested(text, durationMs, icon, color)
        onJoinChannelRequested: (name) => root.joinChannelRequested(name)
    }

    component Divider: Rectangle {
        Layout.fillWidth: true
        Layout.topMargin: 4
        Layout.bottomMargin: 4
        implicitHeight: 1
        color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.25)
    }

    component Field: WebTextInput {
        id: field
        property real textScale: 1
        Layout.fillWidth: true
        font.pixelSize: 14 * textScale
        color: Theme.textPrimary
        placeholderTextColor: Theme.textSecondary
        inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
        Accessible.name: placeholderText
        background: Rectangle {
            radius: 8
            color: Theme.background
            border.width: field.activeFocus ? 2 : 1
            border.color: field.activeFocus ? Theme.primary
                                            : Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.5)
        }
    }

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    background: Rectangle { radius: 16; color: Theme.surface }
    header: Item {
        implicitHeight: headerRow.implicitHeight + 20
        RowLayout {
            id: headerRow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 20
            anchors.rightMargin: 20
            spacing: 10
            Icon {
                name: "groups"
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
                    objectName: "multisalaSelectedCount"
                    Layout.fillWidth: true
                    text: multisala.selectedCountText
                    textFormat: Text.PlainText
                    font.pixelSize: 12 * root.textScale
                    color: Theme.textSecondary
                    elide: Text.ElideRight
                }
            }
        }
    }

    // The only item of the content, so the dialog takes its size.
    Flickable {
        id: flick
        anchors.fill: parent
        implicitHeight: Math.min(body.implicitHeight, 460,
                                 root.parent ? Math.max(200, root.parent.height - 220) : 460)
        contentHeight: body.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {
            policy: flick.contentHeight > flick.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
        }

        ColumnLayout {
            id: body
            // Room for the scroll bar at the right, so no field runs under it.
            width: flick.width - 14
            spacing: 8

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 4
                spacing: 8
                Icon {
                    name: "tag"
                    size: 22 * root.textScale
                    color: Theme.textSecondary
                }
                Field {
                    textScale: root.textScale
                    id: roomField
                    objectName: "multisalaRoomName"
                    placeholderText: qsTr("Nombre de la sala")
                    text: multisala.roomName
                    onTextEdited: multisala.roomName = text
                }
            }

            SwitchDelegate {
                id: privateSwitch
                objectName: "multisalaPrivate"
                Layout.fillWidth: true
                leftPadding: 0
                text: qsTr("Multisala privada")
                checked: multisala.privateRoom
                Accessible.name: text
                onToggled: multisala.privateRoom = checked
                contentItem: ColumnLayout {
                    spacing: 0
                    Label {
                        Layout.fillWidth: true
                        Layout.rightMargin: privateSwitch.indicator.width + 8
                        text: privateSwitch.text
                        textFormat: Text.PlainText
                        font.pixelSize: 14 * root.textScale
                        color: Theme.textPrimary
                        elide: Text.ElideRight
                    }
                    Label {
                        objectName: "multisalaPrivacyText"
                        Layout.fillWidth: true
                        Layout.rightMargin: privateSwitch.indicator.width + 8
                        text: multisala.privacyText
                        textFormat: Text.PlainText
                        font.pixelSize: 12 * root.textScale
                        color: Theme.textSecondary
                        wrapMode: Text.Wrap
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                visible: multisala.privateRoom
                spacing: 8
                Icon {
                    name: "lock"
                    size: 22 * root.textScale
                    color: Theme.textSecondary
                }
                Field {
                    textScale: root.textScale
                    objectName: "multisalaKey"
                    placeholderText: qsTr("Contraseña (vacío = aleatoria)")
                    obscureText: multisala.keyHidden
                    text: multisala.key
                    onTextEdited: multisala.key = text
                }
                IconButton {
                    objectName: "multisalaKeyEye"
                    text: multisala.keyHidden ? qsTr("Mostrar contraseña") : qsTr("Ocultar contraseña")
                    iconName: multisala.keyHidden ? "visibility" : "visibility_off"
                    onClicked: multisala.keyHidden = !multisala.keyHidden
                }
            }

            Divider { }

            RowLayout {
                Layout.fillWidth: true
                spacing: 4
                Field {
                    textScale: root.textScale
                    objectName: "multisalaSearch"
                    placeholderText: qsTr("Invitar nick de toda la red")
                    text: multisala.searchText
                    onTextEdited: multisala.searchText = text
                    onAccepted: multisala.addManualNick()
                }
                IconButton {
                    objectName: "multisalaAddNick"
                    text: qsTr("Añadir nick")
                    iconName: "person_add"
                    iconColor: Theme.primaryText
                    onClicked: multisala.addManualNick()
                }
                IconButton {
                    objectName: "multisalaSearchNetwork"
                    text: qsTr("Buscar en la red")
                    iconName: "travel_explore"
                    iconColor: Theme.primaryText
                    enabled: !multisala.searching
                    onClicked: multisala.searchNetwork()
                }
            }

            ProgressBar {
                objectName: "multisalaSearching"
                Layout.fillWidth: true
                visible: multisala.searching
                indeterminate: true
                Accessible.name: qsTr("Buscando en la red")
            }

            ListView {
                id: resultList
                objectName: "multisalaResults"
                Layout.fillWidth: true
                Layout.preferredHeight: 110 * root.textScale
                visible: !multisala.searching && multisala.results.count > 0
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: multisala.results
                Accessible.role: Accessible.List
                Accessible.name: qsTr("Resultados de la búsqueda")
                ScrollBar.vertical: ScrollBar {
                    policy: resultList.contentHeight > resultList.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
                }
                delegate: ItemDelegate {
                    id: resultRow
                    required property string nick
                    required property string detail
                    required property bool selected
                    width: ListView.view.width
                    leftPadding: 4
                    rightPadding: 12
                    topPadding: 4
                    bottomPadding: 4
                    Accessible.name: resultRow.selected ? qsTr("Quitar a ") + resultRow.nick : qsTr("Invitar a ") + resultRow.nick
                    onClicked: multisala.toggleResult(resultRow.nick)
                    contentItem: RowLayout {
                        spacing: 10
                        Icon {
                            name: "person"
                            size: 20 * root.textScale
                            color: Theme.textSecondary
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            Label {
                                Layout.fillWidth: true
                                text: resultRow.nick
                                textFormat: Text.PlainText
                                font.pixelSize: 14 * root.textScale
                                color: Theme.textPrimary
                                elide: Text.ElideRight
                            }
                            Label {
                                Layout.fillWidth: true
                                visible: resultRow.detail !== ""
                                text: resultRow.detail
                                textFormat: Text.PlainText
                                maximumLineCount: 1
                                font.pixelSize: 12 * root.textScale
                                color: Theme.textSecondary
                                elide: Text.ElideRight
                            }
                        }
                        Icon {
                            name: resultRow.selected ? "check_circle" : "add_circle_outline"
                            size: 20 * root.textScale
                            color: resultRow.selected ? "#4CAF50" : Theme.primaryText
                        }
                    }
                }
            }

            Flow {
                objectName: "multisalaTags"
                Layout.fillWidth: true
                visible: multisala.selectedCount > 0
                spacing: 6
                Repeater {
                    model: multisala.tags
                    delegate: Rectangle {
                        id: tag
                        required property string nick
                        required property bool network
                        implicitWidth: tagRow.implicitWidth + 12
                        implicitHeight: tagRow.implicitHeight + 4
                        width: Math.min(implicitWidth, body.width)
                        height: implicitHeight
                        radius: height / 2
                        color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, Theme.isDark ? 0.28 : 0.14)
                        RowLayout {
                            id: tagRow
                            anchors.fill: parent
                            anchors.leftMargin: 8
                            anchors.rightMargin: 4
                            spacing: 4
                            Icon {
                                name: tag.network ? "alternate_email" : "person"
                                size: 16 * root.textScale
                                color: Theme.primaryText
                            }
                            Label {
                                Layout.fillWidth: true
                                text: tag.nick
                                textFormat: Text.PlainText
                                font.pixelSize: 13 * root.textScale
                                color: Theme.textPrimary
                                elide: Text.ElideRight
                            }
                            IconButton {
                                implicitWidth: 28
                                implicitHeight: 28
                                iconSize: 16 * root.textScale
                                text: qsTr("Quitar a ") + tag.nick
                                iconName: "close"
                                onClicked: multisala.removeTag(tag.nick)
                            }
                        }
                    }
                }
            }

            Divider { }

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                DialogTextButton {
                    objectName: "multisalaAllMembers"
                    text: multisala.membersToggleText
                    textScale: root.textScale
                    enabled: multisala.members.count > 0
                    leftPadding: 8
                    rightPadding: 8
                    onClicked: multisala.toggleAllMembers()
                }
                Item { Layout.fillWidth: true }
                Label {
                    objectName: "multisalaMemberCount"
                    text: multisala.memberCountText
                    textFormat: Text.PlainText
                    font.pixelSize: 12 * root.textScale
                    color: Theme.textSecondary
                }
            }

            // A list of its own: a large channel makes only the rows seen.
            ListView {
                id: memberList
                objectName: "multisalaMembers"
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(contentHeight, 220 * root.textScale)
                visible: multisala.members.count > 0
                clip: true
                reuseItems: true
                boundsBehavior: Flickable.StopAtBounds
                model: multisala.members
                Accessible.role: Accessible.List
                Accessible.name: qsTr("Miembros del canal")
                ScrollBar.vertical: ScrollBar {
                    policy: memberList.contentHeight > memberList.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
                }
                delegate: CheckDelegate {
                    id: memberRow
                    required property string nick
                    required property bool selected
                    width: ListView.view.width
                    leftPadding: 4
                    topPadding: 2
                    bottomPadding: 2
                    text: memberRow.nick
                    checked: memberRow.selected
                    Accessible.name: memberRow.nick
                    onToggled: {
                        multisala.setMemberChecked(memberRow.nick, memberRow.checked)
                        checked = Qt.binding(() => memberRow.selected)
                    }
                    contentItem: Label {
                        rightPadding: memberRow.indicator.width + 8
                        text: memberRow.text
                        textFormat: Text.PlainText
                        font.pixelSize: 14 * root.textScale
                        color: Theme.textPrimary
                        elide: Text.ElideRight
                        verticalAlignment: Text.AlignVCenter
                    }
                }
            }
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        background: null
        padding: 12
        DialogTextButton {
            objectName: "multisalaCancel"
            text: qsTr("Cancelar")
            textColor: Theme.textSecondary
            textScale: root.textScale
            onClicked: root.close()
        }
        DialogTextButton {
            id: createButton
            objectName: "multisalaCreate"
            text: qsTr("Crear sala")
            textColor: Theme.onPrimary
            filledColor: Theme.primary
            textScale: root.textScale
            enabled: multisala.canCreate
            onClicked: {
                if (multisala.create())
                    root.close()
            }
            contentItem: RowLayout {
                spacing: 6
                Icon {
                    name: "create_new_folder"
                    size: 18 * root.textScale
                    color: createButton.textColor
                    opacity: createButton.enabled ? 1 : 0.4
                }
                Label {
                    text: createButton.text
                    font: createButton.font
                    color: createButton.textColor
                    opacity: createButton.enabled ? 1 : 0.4
                }
            }
        }
    }
}
