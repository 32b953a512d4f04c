pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls
import Wyrmlight.Profiles

// The profile of one nick: the network's WHOIS answer as a card and titled
// sections, with the own-profile tools when the nick is the user's own.
// UserProfileState decides; this page lays it out. It leaves the page stack
// by the back button or Escape with no result; "Mensaje Privado" leaves it
// with privateMessageRequested.
Page {
    id: root
    objectName: "userProfileScreen"
    padding: 0
    focus: true
    title: qsTr("Perfil de ") + root.nick

    required property string nick

    // The user asked for a private conversation with the nick; the page
    // then leaves the stack.
    signal privateMessageRequested(string nick)

    readonly property UserProfileState controller: profile

    property bool _started: false
    property bool _leaving: false
    // Never set: a colour that is not given, so the avatar keeps its own
    // border.
    property color _unset

    function withAlpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }
    function goBack() {
        if (root._leaving)
            return
        if (root.StackView.view && root.StackView.view.currentItem === root) {
            root._leaving = true
            root.StackView.view.pop()
        }
    }
    function openPrivateMessage() {
        if (root._leaving || !root.StackView.view || root.StackView.view.currentItem !== root)
            return
        root.privateMessageRequested(root.nick)
        root.goBack()
    }
    function showSnack(text, durationMs, tone) { snack.show(text, durationMs, tone) }

    Keys.onEscapePressed: goBack()
    Keys.onBackPressed: goBack()

    UserProfileState {
        id: profile
        nick: root.nick
        onSnackBarRequested: (text, durationMs, tone) => root.showSnack(text, durationMs, tone)
    }

    // The answer is asked for once the first frame is on screen.
    Connections {
        target: root.Window.window
        enabled: !root._started
        function onFrameSwapped() {
            root._started = true
            profile.start()
        }
    }
    Component.onCompleted: if (root.Window.window) root.Window.window.update()

    background: Rectangle {
        color: Theme.background
        Behavior on color { ColorAnimation { duration: Theme.transitionDuration } }
    }

    header: ToolBar {
        implicitHeight: 56
        background: Rectangle { color: Theme.primary }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 8
            spacing: 8
            IconButton {
                objectName: "userProfileBackButton"
                text: qsTr("Atrás")
                iconName: "arrow_back"
                iconColor: Theme.contrastOn(Theme.primary)
                focusPolicy: Qt.NoFocus
                onClicked: root.goBack()
            }
            Label {
                objectName: "userProfileTitle"
                text: root.title
                textFormat: Text.PlainText
                color: Theme.contrastOn(Theme.primary)
                font.pixelSize: 20
                font.bold: true
                elide: Text.ElideRight
                Layout.fillWidth: true
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            IconButton {
                objectName: "userProfileSettingsButton"
                text: qsTr("Configuración del perfil")
                iconName: "settings"
                iconColor: Theme.contrastOn(Theme.primary)
                onClicked: settingsSheet.open()
            }
        }
    }

    // --- waiting ------------------------------------------------------------------
    ColumnLayout {
        objectName: "userProfileLoading"
        visible: profile.loading
        anchors.centerIn: parent
        spacing: 16
        SmallSpinner {
            running: parent.visible
            color: Theme.primary
            lineWidth: 3
            width: 36
            height: 36
            Layout.preferredWidth: 36
            Layout.preferredHeight: 36
            Layout.alignment: Qt.AlignHCenter
        }
        Label {
            text: qsTr("Cargando información...")
            color: Theme.textSecondary
            font.pixelSize: 14
            Layout.alignment: Qt.AlignHCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    // --- no answer ----------------------------------------------------------------
    ColumnLayout {
        objectName: "userProfileFailure"
        visible: !profile.loading && !profile.hasProfile
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 40)
        spacing: 16
        Icon {
            name: "person_off"
            size: 64
            color: Theme.textSecondary
            Layout.alignment: Qt.AlignHCenter
        }
        Label {
            text: qsTr("No se pudo obtener información del usuario")
            color: Theme.textPrimary
            font.pixelSize: 16
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Button {
            id: retryButton
            objectName: "userProfileRetry"
            text: qsTr("Reintentar")
            Accessible.name: text
            Layout.alignment: Qt.AlignHCenter
            leftPadding: 24
            rightPadding: 24
            onClicked: profile.retry()
            background: Rectangle {
                radius: 8
                color: retryButton.down ? Qt.darker(Theme.primary, 1.2) : Theme.primary
                border.width: retryButton.visualFocus ? 2 : 0
                border.color: Theme.focusColor
            }
            contentItem: Label {
                text: retryButton.text
                color: Theme.contrastOn(Theme.primary)
                font.pixelSize: 14
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
            }
        }
    }

    // --- shared blocks ------------------------------------------------------------
    // A small badge of the card: an icon and one line of text on a tint.
    component CardBadge: Rectangle {
        id: badge
        property string iconName
        property color iconColor
        property string text
        property color tint
        property color edge
        radius: 8
        color: tint
        border.width: 1
        border.color: edge
        implicitWidth: badgeRow.implicitWidth + 16
        implicitHeight: badgeRow.implicitHeight + 8
        Layout.maximumWidth: Math.max(0, root.width - 120)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        RowLayout {
            id: badgeRow
            x: 8
            y: 4
            width: parent.width - 16
            spacing: 6
            Icon {
                name: badge.iconName
                size: 16
                color: badge.iconColor
            }
            Label {
                text: badge.text
                textFormat: Text.PlainText
                color: Theme.contrastOn(Theme.primary)
                font.pixelSize: 12
                font.bold: true
                elide: Text.ElideRight
                maximumLineCount: 1
                Layout.fillWidth: true
            }
        }
    }
    // A tag of a channel name.
    component ChannelTag: Rectangle {
        id: tag
        property string name
        property color tint: Theme.primary
        radius: 8
        color: root.withAlpha(tint, 0.2)
        border.width: 1
        border.color: root.withAlpha(tint, 0.4)
        implicitWidth: tagLabel.implicitWidth + 16
        implicitHeight: tagLabel.implicitHeight + 8
        width: Math.min(implicitWidth, tagMaxWidth)
        height: implicitHeight
        property real tagMaxWidth: 100000
        // A plain Text, lighter than a Label: a nick may be in thousands
        // of channels.
        Text {
            id: tagLabel
            x: 8
            y: 4
            width: parent.width - 16
            text: tag.name
            textFormat: Text.PlainText
            color: Theme.textPrimary
            font.pixelSize: 12
            elide: Text.ElideRight
        }
    }
    // A centred button with an icon.
    component ActionButton: Button {
        id: action
        property string iconName
        Layout.alignment: Qt.AlignHCenter
        leftPadding: 24
        rightPadding: 24
        topPadding: 12
        bottomPadding: 12
        Accessible.name: text
        background: Rectangle {
            radius: 12
            color: action.down ? Qt.darker(Theme.primary, 1.2) : action.hovered ? Qt.lighter(Theme.primary, 1.1) : Theme.primary
            border.width: action.visualFocus ? 2 : 0
            border.color: Theme.focusColor
        }
        contentItem: Row {
            spacing: 8
            Icon {
                name: action.iconName
                size: 20
                color: Theme.contrastOn(Theme.primary)
                anchors.verticalCenter: parent.verticalCenter
            }
            Label {
                text: action.text
                color: Theme.contrastOn(Theme.primary)
                font.pixelSize: 14
                font.bold: true
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    // --- the profile --------------------------------------------------------------
    Flickable {
        id: flick
        objectName: "userProfileBody"
        visible: !profile.loading && profile.hasProfile
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: 20
            y: 20
            width: flick.width - 40
            spacing: 16

            // The card.
            Item {
                objectName: "userProfileCard"
                Layout.fillWidth: true
                Layout.bottomMargin: 8
                implicitHeight: cardRow.implicitHeight + 48

                SoftShadow {
                    anchors.fill: parent
                    radius: 16
                    blur: 10
                    offsetY: 3
                }
                // A diagonal gradient from the primary to the secondary
                // colour, in a rounded box.
                Canvas {
                    id: cardFill
                    anchors.fill: parent
                    readonly property color from: Theme.primary
                    readonly property color to: Theme.secondary
                    onFromChanged: requestPaint()
                    onToChanged: requestPaint()
                    onWidthChanged: requestPaint()
                    onHeightChanged: requestPaint()
                    onPaint: {
                        const ctx = getContext("2d")
                        ctx.reset()
                        const r = 16
                        const g = ctx.createLinearGradient(0, 0, width, height)
                        g.addColorStop(0, from)
                        g.addColorStop(1, to)
                        ctx.fillStyle = g
                        ctx.beginPath()
                        ctx.roundedRect(0, 0, width, height, r, r)
                        ctx.fill()
                    }
                }
                RowLayout {
                    id: cardRow
                    x: 24
                    y: 24
                    width: parent.width - 48
                    spacing: 20
                    UserAvatar {
                        objectName: "userProfileAvatar"
                        nick: root.nick
                        size: 80
                        isRobot: profile.card.isRobot
                        showRing: false
                        square: false
                        icon: profile.card.isRobot ? "🤖" : ""
                        gradientFrom: profile.card.isRobot ? "#FFD700" : profile.card.nickColor
                        gradientTo: profile.card.isRobot ? "#FFA500" : root.withAlpha(profile.card.nickColor, 0.7)
                        borderColor: profile.card.isRobot ? Qt.rgba(1, 0.843, 0, 0.6) : root._unset
                        borderWidth: 2
                        Layout.alignment: Qt.AlignTop
                    }
                    ColumnLayout {
                        spacing: 0
                        Layout.fillWidth: true
                        RowLayout {
                            spacing: 8
                            Layout.fillWidth: true
                            Label {
                                objectName: "userProfileNick"
                                text: root.nick
                                textFormat: Text.PlainText
                                color: Theme.contrastOn(Theme.primary)
                                font.pixelSize: 24
                                font.bold: true
                                elide: Text.ElideRight
                                Layout.fillWidth: !robotMark.visible
                                Layout.maximumWidth: cardRow.width - 100 - (robotMark.visible ? 40 : 0)
                                Accessible.role: Accessible.Heading
                                Accessible.name: text
                            }
                            Label {
                                id: robotMark
                                visible: profile.card.isRobot
                                text: "🤖"
                                font.pixelSize: 24
                                Accessible.name: qsTr("Robot")
                            }
                            Item { Layout.fillWidth: robotMark.visible }
                        }
                        CardBadge {
                            objectName: "userProfileRobotBadge"
                            visible: profile.card.isRobot
                            Layout.topMargin: 8
                            iconName: "smart_toy"
                            iconColor: "#FFD700"
                            text: qsTr("Robot Orbelnet")
                            tint: Qt.rgba(1, 0.75, 0, 0.3)
                            edge: "#FFD700"
                        }
                        // Channels the nick owns.
                        Rectangle {
                            id: ownerBadge
                            objectName: "userProfileOwnerBadge"
                            visible: profile.ownerBadge.shown
                            Layout.topMargin: 8
                            Layout.maximumWidth: Math.max(0, root.width - 120)
                            radius: 8
                            color: root.withAlpha(profile.ownerBadge.color, 0.25)
                            border.width: 1
                            border.color: profile.ownerBadge.color
                            implicitWidth: ownerColumn.implicitWidth + 16
                            implicitHeight: ownerColumn.implicitHeight + 12
                            Accessible.role: Accessible.StaticText
                            Accessible.name: profile.ownerBadge.spokenText
                            ColumnLayout {
                                id: ownerColumn
                                x: 8
                                y: 6
                                width: parent.width - 16
                                spacing: 4
                                RowLayout {
                                    spacing: 6
                                    Layout.fillWidth: true
                                    Icon {
                                        name: "star"
                                        size: 16
                                        color: profile.ownerBadge.color
                                    }
                                    Label {
                                        objectName: "userProfileOwnerTitle"
                                        text: profile.ownerBadge.title
                                        color: Theme.contrastOn(Theme.primary)
                                        font.pixelSize: 12
                                        font.bold: true
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                        Layout.fillWidth: true
                                    }
                                }
                                Label {
                                    objectName: "userProfileOwnerSummary"
                                    visible: profile.ownerBadge.summary !== ""
                                    text: profile.ownerBadge.summary
                                    textFormat: Text.PlainText
                                    color: Theme.contrastOn(Theme.primary)
                                    font.pixelSize: 10
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    Layout.fillWidth: true
                                }
                                Flow {
                                    visible: profile.ownerBadge.tags.length > 0
                                    spacing: 4
                                    Layout.fillWidth: true
                                    Repeater {
                                        model: profile.ownerBadge.tags
                                        delegate: ChannelTag {
                                            required property string modelData
                                            name: modelData
                                            tint: profile.ownerBadge.color
                                            tagMaxWidth: Math.max(40, root.width - 160)
                                        }
                                    }
                                }
                            }
                        }
                        CardBadge {
                            objectName: "userProfileStaffBadge"
                            visible: profile.card.isStaff
                            Layout.topMargin: 8
                            iconName: "verified"
                            iconColor: "#FFC107"
                            text: profile.card.staffText
                            tint: Qt.rgba(0.4, 0.23, 0.72, 0.45)
                            edge: "#FFC107"
                        }
                        Label {
                            objectName: "userProfileAwayTag"
                            visible: profile.card.isAway
                            Layout.topMargin: 4
                            text: qsTr("Ausente")
                            color: profile.awayTagText(Theme.surface)
                            font.pixelSize: 12
                            font.bold: true
                            leftPadding: 8
                            rightPadding: 8
                            topPadding: 2
                            bottomPadding: 2
                            background: Rectangle {
                                radius: 6
                                color: profile.awayTagBackground(Theme.surface)
                            }
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                    }
                }
            }

            ProfileChangeNickSection {
                nick: root.nick
                onSnackBarRequested: (text, durationMs, tone) => root.showSnack(text, durationMs, tone)
                onCloseRequested: root.goBack()
            }
            ProfileRadioRequestSection {
                nick: root.nick
                onSnackBarRequested: (text, durationMs, tone) => root.showSnack(text, durationMs, tone)
                onCloseRequested: root.goBack()
            }
            ProfileRadioSection {
                nick: root.nick
                onSnackBarRequested: (text, durationMs, tone) => root.showSnack(text, durationMs, tone)
                onCloseRequested: root.goBack()
            }

            ProfileSection {
                objectName: "userProfileBasicSection"
                title: qsTr("Información Básica")
                Repeater {
                    model: profile.basicRows
                    delegate: ProfileInfoRow {
                        required label
                        required value
                        required iconName
                        objectName: "userProfileBasicRow"
                    }
                }
            }

            ProfilePersonalSection {
                nick: root.nick
                onSnackBarRequested: (text, durationMs, tone) => root.showSnack(text, durationMs, tone)
                onCloseRequested: root.goBack()
            }
            ProfileAwaySection {
                nick: root.nick
                onSnackBarRequested: (text, durationMs, tone) => root.showSnack(text, durationMs, tone)
                onCloseRequested: root.goBack()
            }

            ProfileSection {
                objectName: "userProfileNotificationsSection"
                title: qsTr("Notificaciones")
                RowLayout {
                    spacing: 12
                    Layout.fillWidth: true
                    ColumnLayout {
                        spacing: 2
                        Layout.fillWidth: true
                        Label {
                            text: qsTr("Silenciar notificaciones de este usuario")
                            color: Theme.textPrimary
                            font.pixelSize: 14
                            wrapMode: Text.Wrap
                            Layout.fillWidth: true
                        }
                        Label {
                            text: qsTr("No sonar cuack ni alertas cuando hable")
                            color: Theme.textSecondary
                            font.pixelSize: 12
                            wrapMode: Text.Wrap
                            Layout.fillWidth: true
                        }
                    }
                    UserProfileSwitch {
                        objectName: "userProfileMuteSwitch"
                        value: profile.muted
                        tint: Theme.accent
                        Accessible.name: qsTr("Silenciar notificaciones de este usuario")
                        onRequested: profile.toggleMute()
                    }
                }
            }

            ProfileSection {
                objectName: "userProfileStatusSection"
                visible: profile.card.showStatus
                title: qsTr("Estado")
                Repeater {
                    model: profile.statusRows
                    delegate: ProfileInfoRow {
                        required label
                        required value
                        required iconName
                        objectName: "userProfileStatusRow"
                    }
                }
            }

            ProfileSection {
                objectName: "userProfileChannelsSection"
                visible: profile.channels.count > 0
                title: qsTr("Canales (") + profile.channels.count + ")"
                Flow {
                    id: channelFlow
                    spacing: 8
                    Layout.fillWidth: true
                    Repeater {
                        model: profile.channels
                        delegate: ChannelTag {
                            required property string channel
                            name: channel
                            // From the page, which has its width before
                            // the section is first laid out.
                            tagMaxWidth: Math.max(40, root.width - 80)
                        }
                    }
                }
            }

            ActionButton {
                objectName: "userProfilePrivateMessage"
                text: qsTr("Mensaje Privado")
                iconName: "message"
                onClicked: root.openPrivateMessage()
            }
            ActionButton {
                objectName: "userProfileVirtualHost"
                visible: profile.card.hasHost
                text: qsTr("Cambiar IP Virtual")
                iconName: "shield"
                onClicked: profile.requestVirtualHostHelp()
            }
        }
    }

    ProfileSettingsSheet {
        id: settingsSheet
    }
    PageSnackBar {
        id: snack
        objectName: "userProfileSnack"
    }
}
