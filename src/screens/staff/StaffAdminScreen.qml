pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Administración Staff": the search card, the user card of the last
// answer, the quick actions and the direct bans, with their dialogs and the
// action log. StaffAdminState decides; this page lays it out. A nick off
// the staff list sees only the restricted page, which closes by itself.
Page {
    id: root
    objectName: "staffAdminScreen"
    padding: 0
    title: qsTr("Administración Staff")
    focus: true

    readonly property StaffAdminState controller: staff

    property bool _started: false
    property bool _closing: false

    function withAlpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }
    function goBack() {
        if (root.StackView.view && root.StackView.view.currentItem === root)
            root.StackView.view.pop()
    }

    Keys.onEscapePressed: goBack()
    Keys.onBackPressed: goBack()

    StaffAdminState {
        id: staff
        // The restricted page shows for one frame, then the page leaves.
        onCloseRequested: {
            root._closing = true
            if (root.Window.window)
                root.Window.window.update()
        }
        onSnackBarRequested: (text, durationMs) => snack.show(text, durationMs, "")
        onBanDialogRequested: (type, title, label, hint, mask) => banDialog.openFor(type, title, label, hint, mask)
        onKillDialogRequested: (nick) => killDialog.openFor(nick)
        onActionLogRequested: logDialog.open()
    }

    // The access check runs once the first frame is on screen.
    Connections {
        target: root.Window.window
        enabled: !root._started || root._closing
        function onFrameSwapped() {
            if (!root._started) {
                root._started = true
                staff.checkAccess()
            } else if (root._closing) {
                root._closing = false
                root.goBack()
            }
        }
    }
    Component.onCompleted: if (root.Window.window) root.Window.window.update()

    background: Rectangle {
        color: Theme.background
        Behavior on color { ColorAnimation { duration: Theme.transitionDuration } }
    }

    header: ToolBar {
        visible: staff.authorized
        implicitHeight: 56
        background: Rectangle { color: Theme.surface }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 8
            spacing: 8
            IconButton {
                objectName: "staffBackButton"
                text: qsTr("Atrás")
                iconName: "arrow_back"
                iconColor: Theme.textPrimary
                focusPolicy: Qt.NoFocus
                onClicked: root.goBack()
            }
            Label {
                objectName: "staffPageTitle"
                text: root.title
                color: Theme.textPrimary
                font.pixelSize: 20
                font.bold: true
                elide: Text.ElideRight
                Layout.fillWidth: true
                Accessible.role: Accessible.Heading
            }
            IconButton {
                objectName: "staffHistoryButton"
                visible: staff.log.count > 0
                text: qsTr("Historial de acciones")
                iconName: "history"
                iconColor: Theme.textPrimary
                onClicked: staff.showActionLog()
            }
        }
    }

    // --- the restricted page ---------------------------------------------------
    ColumnLayout {
        objectName: "staffRestricted"
        visible: !staff.authorized
        anchors.centerIn: parent
        spacing: 0
        Icon {
            name: "lock"
            size: 64
            color: Theme.textSecondary
            Layout.alignment: Qt.AlignHCenter
        }
        Label {
            text: qsTr("Acceso restringido")
            color: Theme.textPrimary
            font.pixelSize: 20
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 16
        }
        Label {
            text: qsTr("Solo personal autorizado")
            color: Theme.textSecondary
            font.pixelSize: 14
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
        }
    }

    // --- shared blocks ------------------------------------------------------------
    // A card of the page.
    component Card: Rectangle {
        default property alias body: cardColumn.data
        radius: 12
        color: Theme.surface
        implicitHeight: cardColumn.implicitHeight + 32
        Layout.fillWidth: true
        ColumnLayout {
            id: cardColumn
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 12
        }
    }
    component CardTitle: Label {
        color: Theme.textPrimary
        font.pixelSize: 18
        font.bold: true
        Accessible.role: Accessible.Heading
        Layout.fillWidth: true
    }
    // A quick-action or direct-ban button: icon and label in its colour on
    // that colour at 20 %.
    component ActionButton: AbstractButton {
        id: actionButton
        property string iconName
        property color tint
        leftPadding: 16
        rightPadding: 16
        topPadding: 12
        bottomPadding: 12
        font.pixelSize: 14
        font.bold: true
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        implicitHeight: implicitContentHeight + topPadding + bottomPadding
        Accessible.name: text
        background: Rectangle {
            radius: 12
            color: root.withAlpha(actionButton.tint, actionButton.down ? 0.35 : actionButton.hovered ? 0.28 : 0.2)
            border.width: actionButton.visualFocus ? 2 : 0
            border.color: actionButton.tint
        }
        contentItem: Row {
            spacing: 8
            Icon {
                name: actionButton.iconName
                size: 18
                color: actionButton.tint
                anchors.verticalCenter: parent.verticalCenter
            }
            Label {
                text: actionButton.text
                font: actionButton.font
                color: actionButton.tint
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
    // A label and value row of the user card.
    component InfoRow: RowLayout {
        id: info
        property string label
        property string value
        spacing: 8
        Layout.fillWidth: true
        Label {
            text: info.label
            color: Theme.textSecondary
            font.pixelSize: 13
            Layout.preferredWidth: 120
            Layout.alignment: Qt.AlignTop
        }
        Label {
            text: info.value
            textFormat: Text.PlainText
            color: Theme.textPrimary
            font.pixelSize: 13
            wrapMode: Text.WrapAnywhere
            Layout.fillWidth: true
        }
    }

    // --- the staff page ------------------------------------------------------------
    Flickable {
        id: flick
        objectName: "staffPage"
        visible: staff.authorized
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: flick.width - 32
            spacing: 24

            // The search.
            Card {
                objectName: "staffSearchCard"
                CardTitle { text: qsTr("Buscar Usuario") }
                RowLayout {
                    spacing: 8
                    Layout.fillWidth: true
                    WebTextInput {
                        id: searchField
                        objectName: "staffSearchField"
                        Layout.fillWidth: true
                        implicitHeight: 48
                        leftPadding: 44
                        placeholderText: qsTr("Nick del usuario...")
                        color: Theme.textPrimary
                        placeholderTextColor: Theme.textSecondary
                        inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                        Accessible.name: qsTr("Nick del usuario")
                        background: Rectangle {
                            radius: 8
                            color: Theme.background
                            border.width: searchField.activeFocus ? 2 : 0
                            border.color: Theme.primary
                        }
                        onAccepted: staff.searchUser(text)
                        Icon {
                            name: "search"
                            size: 20
                            color: Theme.textSecondary
                            x: 14
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    Button {
                        id: searchButton
                        objectName: "staffSearchButton"
                        enabled: !staff.searching
                        implicitHeight: 48
                        implicitWidth: 56
                        Accessible.name: qsTr("Buscar")
                        onClicked: staff.searchUser(searchField.text)
                        background: Rectangle {
                            radius: 8
                            color: Theme.primary
                            opacity: searchButton.enabled ? 1 : 0.6
                        }
                        contentItem: Item {
                            Icon {
                                anchors.centerIn: parent
                                visible: !staff.searching
                                name: "search"
                                size: 22
                                color: Theme.contrastOn(Theme.primary)
                            }
                            SmallSpinner {
                                objectName: "staffSearchSpinner"
                                anchors.centerIn: parent
                                visible: staff.searching
                                running: visible
                                width: 20
                                height: 20
                                color: Theme.contrastOn(Theme.primary)
                            }
                        }
                    }
                }
                Label {
                    objectName: "staffSearchError"
                    visible: staff.errorMessage !== ""
                    text: staff.errorMessage
                    textFormat: Text.PlainText
                    color: Theme.errorText
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                    Layout.topMargin: -4
                }
            }

            // The looked-up user.
            Card {
                objectName: "staffUserCard"
                visible: staff.hasResult
                Row {
                    id: userHeader
                    spacing: 8
                    Layout.fillWidth: true
                    Icon {
                        name: "person"
                        size: 24
                        color: Theme.primaryText
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Label {
                        objectName: "staffUserNick"
                        text: staff.user.nick
                        textFormat: Text.PlainText
                        color: Theme.textPrimary
                        font.pixelSize: 20
                        font.bold: true
                        elide: Text.ElideRight
                        width: Math.min(implicitWidth, userHeader.width - 64)
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Icon {
                        objectName: "staffUserShield"
                        visible: staff.user.isStaff
                        name: "shield"
                        size: 20
                        color: "#FFC107"
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                InfoRow { label: qsTr("Usuario@Host"); value: staff.user.userHost }
                InfoRow { label: qsTr("Nombre real"); value: staff.user.realName }
                InfoRow { label: qsTr("Servidor"); value: staff.user.server }
                InfoRow {
                    visible: staff.user.serverInfo !== ""
                    label: qsTr("Info servidor")
                    value: staff.user.serverInfo
                }
                InfoRow { label: qsTr("Canales"); value: staff.user.channels }
                InfoRow {
                    visible: staff.user.connectedSince !== ""
                    label: qsTr("Conectado desde")
                    value: staff.user.connectedSince
                }
                InfoRow {
                    visible: staff.user.idle !== ""
                    label: qsTr("Inactivo")
                    value: staff.user.idle
                }
                Rectangle {
                    objectName: "staffAwayBox"
                    visible: staff.user.isAway
                    radius: 8
                    color: root.withAlpha("#FF9800", 0.2)
                    implicitHeight: awayRow.implicitHeight + 16
                    Layout.fillWidth: true
                    RowLayout {
                        id: awayRow
                        x: 8
                        y: 8
                        width: parent.width - 16
                        spacing: 8
                        Icon {
                            name: "timer_off"
                            size: 18
                            color: "#FF9800"
                        }
                        Label {
                            text: staff.user.awayText
                            textFormat: Text.PlainText
                            color: "#FF9800"
                            font.pixelSize: 13
                            wrapMode: Text.Wrap
                            Layout.fillWidth: true
                        }
                    }
                }
                Label {
                    text: qsTr("Acciones")
                    color: Theme.textPrimary
                    font.pixelSize: 16
                    font.bold: true
                    Layout.topMargin: 4
                }
                Flow {
                    spacing: 8
                    Layout.fillWidth: true
                    Repeater {
                        model: ["KILL", "GLINE", "KLINE", "ZLINE", "SHUN"]
                        delegate: ActionButton {
                            required property string modelData
                            objectName: "staffChip_" + modelData
                            text: modelData
                            iconName: staff.actionIcon(modelData)
                            tint: staff.actionColor(modelData)
                            topPadding: 8
                            bottomPadding: 8
                            leftPadding: 12
                            rightPadding: 12
                            onClicked: modelData === "KILL" ? staff.showKillDialog(searchField.text)
                                                           : staff.showBanDialog(modelData, searchField.text)
                        }
                    }
                }
            }

            // The server queries.
            Card {
                objectName: "staffQuickCard"
                CardTitle { text: qsTr("Acciones Rápidas") }
                Flow {
                    spacing: 8
                    Layout.fillWidth: true
                    Repeater {
                        model: [
                            { id: "rehash", label: "REHASH", icon: "refresh", tint: "#2196F3" },
                            { id: "links", label: "LINKS", icon: "link", tint: "#4CAF50" },
                            { id: "map", label: "MAP", icon: "map", tint: "#009688" },
                            { id: "lusers", label: "LUSERS", icon: "people", tint: "#2196F3" },
                            { id: "kill", label: "KILL", icon: "person_off", tint: "#F44336" }
                        ]
                        delegate: ActionButton {
                            required property var modelData
                            objectName: "staffQuick_" + modelData.id
                            text: modelData.label
                            iconName: modelData.icon
                            tint: modelData.tint
                            onClicked: modelData.id === "kill" ? staff.showKillDialog(searchField.text)
                                                               : staff.quickAction(modelData.id)
                        }
                    }
                }
            }

            // Bans without a search first.
            Card {
                objectName: "staffDirectCard"
                CardTitle { text: qsTr("Prohibiciones Directas") }
                Label {
                    text: qsTr("Sin necesidad de buscar usuario primero")
                    color: Theme.textSecondary
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                    Layout.topMargin: -4
                }
                Flow {
                    spacing: 8
                    Layout.fillWidth: true
                    Repeater {
                        model: ["GLINE", "KLINE", "ZLINE", "SHUN"]
                        delegate: ActionButton {
                            required property string modelData
                            objectName: "staffDirect_" + modelData
                            text: modelData
                            iconName: staff.actionIcon(modelData)
                            tint: staff.actionColor(modelData)
                            onClicked: staff.showBanDialog(modelData, searchField.text)
                        }
                    }
                }
            }
        }
    }

    StaffBanDialog {
        id: banDialog
        admin: staff
    }
    StaffKillDialog {
        id: killDialog
        admin: staff
    }
    StaffActionLogDialog {
        id: logDialog
        log: staff.log
    }
    PageSnackBar {
        id: snack
        objectName: "staffSnack"
    }
}
