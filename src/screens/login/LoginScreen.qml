import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// The first screen: the login form and its action bar, or the connecting
// view while an automatic connect runs. LoginScreenState decides everything;
// this file lays it out and forwards input.
Page {
    id: root
    objectName: "loginScreen"
    // What a screen reader calls the page.
    title: qsTr("Inicio de sesión")
    padding: 0

    // The screen's state (tests and the application root read it).
    readonly property LoginScreenState controller: login

    // Registration succeeded: the application root shows the chat screen.
    signal loggedIn(string notice)

    readonly property bool narrow: width < 600
    readonly property bool pageActive: StackView.view === null || StackView.status === StackView.Active
    property bool moreOptionsOpen: false
    // The first frame is on screen and the start step was asked for.
    property bool _started: false

    LoginScreenState {
        id: login
        onConfirmationRequested: root._syncDialogs()
        onZncCredentialsRequested: root._syncDialogs()
        onRegistrationRequested: root._dialog(registrationDialogLoader).open()
        onThemeSelectorRequested: root._dialog(themeSelectorLoader).open()
        onLoginSucceeded: (notice) => root.loggedIn(notice)
    }

    onPageActiveChanged: _syncDialogs()
    Connections {
        target: login
        function onStateChanged() { root._syncDialogs() }
    }

    // The dialogs follow the state; "Antes de entrar" steps aside (its boxes
    // kept) while the rules page is on top and comes back with it.
    function _syncDialogs() {
        _follow(confirmDialogLoader, login.confirmDialogOpen && root.pageActive)
        _follow(zncDialogLoader, login.zncDialogOpen)
    }
    function _follow(loader, shown) {
        const dialog = shown ? _dialog(loader) : loader.item
        if (shown && !dialog.visible)
            dialog.open()
        else if (!shown && dialog && dialog.visible)
            dialog.close()
    }

    // Each dialog is made the first time it opens, so none of them is built
    // before the first frame; once made it stays for the next opening.
    function _dialog(loader) {
        loader.active = true
        return loader.item
    }

    // The rules page is the shell's, by name: there is no chat yet, and
    // the page is made only when it is asked for.
    function openRules() {
        const page = ShellTables.pageUrl("rules")
        if (root.StackView.view && page !== "")
            root.StackView.view.push(page)
    }

    Connections {
        target: root.Window.window
        enabled: !root._started
        function onFrameSwapped() {
            if (root._started)
                return
            root._started = true
            login.start()
        }
    }
    Component.onCompleted: if (root.Window.window) root.Window.window.update()

    // The picture behind the form joins once the form's first frame is on
    // screen: its gradient and rings would make that frame wait for their
    // materials, and the form needs none of them to be used.
    background: Rectangle {
        color: Theme.background
        Behavior on color { ColorAnimation { duration: Theme.transitionDuration } }
        Loader {
            anchors.fill: parent
            visible: !root.narrow
            active: root._started
            sourceComponent: BrandBackdrop {}
        }
    }

    // --- connecting view ------------------------------------------------------
    ColumnLayout {
        id: connectingView
        objectName: "connectingView"
        visible: login.showConnectingView
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 16

        Label {
            text: qsTr("Conectando a Orbelnet")
            font.pixelSize: 24
            font.bold: true
            color: root.narrow ? Theme.textPrimary : "white"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        ProgressBar {
            value: login.progress
            Layout.fillWidth: true
            Accessible.name: qsTr("Progreso de la conexión")
        }
        Label {
            id: connectingStep
            text: login.connectStepLabel
            color: root.narrow ? Theme.textSecondary : Qt.rgba(1, 1, 1, 0.85)
            font.pixelSize: 15
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            // A new step fades the old label out and the new one in.
            Behavior on text {
                enabled: !Theme.reduceMotion
                SequentialAnimation {
                    NumberAnimation { target: connectingStep; property: "opacity"; to: 0; duration: 150 }
                    PropertyAction {}
                    NumberAnimation { target: connectingStep; property: "opacity"; to: 1; duration: 150 }
                }
            }
        }
        Label {
            text: qsTr("Canal: ") + login.channel
            color: root.narrow ? Theme.textSecondary : Qt.rgba(1, 1, 1, 0.85)
            font.pixelSize: 14
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
    }

    // --- form and action bar --------------------------------------------------
    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: !login.showConnectingView

        Flickable {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: Math.max(height, cardArea.implicitHeight)
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            Item {
                id: cardArea
                width: scroller.width
                height: scroller.contentHeight
                readonly property bool wideCard: width >= 900
                implicitHeight: card.implicitHeight + 48

                Rectangle {
                    id: card
                    width: cardArea.wideCard ? Math.min(520, cardArea.width - 48) : Math.min(cardArea.width - 32, 560)
                    implicitHeight: cardColumn.implicitHeight
                    height: implicitHeight
                    // From 900 on, right-aligned 24 from the edge; centred below.
                    x: cardArea.wideCard ? cardArea.width - width - 24 : (cardArea.width - width) / 2
                    y: Math.max(24, (cardArea.height - height) / 2)
                    radius: 16
                    color: Theme.surface
                    clip: true
                    Behavior on color { ColorAnimation { duration: Theme.transitionDuration } }

                    ColumnLayout {
                        id: cardColumn
                        width: parent.width
                        spacing: 0

                        // Below 900 the picture heads the card, from the
                        // frame after the first (its place is kept).
                        Loader {
                            visible: !cardArea.wideCard
                            active: root._started
                            Layout.fillWidth: true
                            Layout.preferredHeight: 120
                            sourceComponent: BrandBackdrop {}
                        }

                        ColumnLayout {
                            Layout.fillWidth: true
                            Layout.margins: 20
                            spacing: 14

                            // Tabs
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 6
                                Repeater {
                                    model: [
                                        { name: "loginTabGuest", text: qsTr("Invitado") },
                                        { name: "loginTabRegistered", text: qsTr("Registrado") },
                                        { name: "loginTabRegister", text: qsTr("Registrarse") },
                                    ]
                                    // Each tab follows the state's selection and
                                    // selects itself when pressed.
                                    onItemAdded: (index, item) => {
                                        item.current = Qt.binding(() => index === login.selectedTab)
                                        item.clicked.connect(() => login.selectTab(index))
                                    }
                                    delegate: AbstractButton {
                                        id: tab
                                        required property var modelData
                                        required property int index
                                        objectName: modelData.name
                                        text: modelData.text
                                        property bool current: false
                                        Layout.fillWidth: true
                                        implicitHeight: 40
                                        focusPolicy: Qt.StrongFocus
                                        Accessible.role: Accessible.PageTab
                                        Accessible.name: text
                                        // The two forms are choices: checked says which
                                        // shows (a screen reader reads it from the
                                        // button itself). Exclusive, so pressing the
                                        // shown one keeps it.
                                        checkable: index < 2
                                        autoExclusive: true
                                        checked: current
                                        Accessible.checkable: index < 2
                                        Accessible.checked: current
                                        Accessible.onPressAction: tab.clicked()
                                        background: Rectangle {
                                            radius: 10
                                            color: tab.current ? Theme.primary
                                                               : (tab.hovered ? Theme.hoverColor : "transparent")
                                            border.width: tab.visualFocus ? 2 : (tab.current ? 0 : 1)
                                            border.color: tab.visualFocus ? Theme.focusColor
                                                                          : Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.4)
                                            Behavior on color { ColorAnimation { duration: Theme.transitionDuration } }
                                        }
                                        contentItem: Label {
                                            text: tab.text
                                            font.pixelSize: 14
                                            font.bold: tab.current
                                            color: tab.current ? Theme.onPrimary : Theme.textPrimary
                                            horizontalAlignment: Text.AlignHCenter
                                            verticalAlignment: Text.AlignVCenter
                                            elide: Text.ElideRight
                                        }
                                    }
                                }
                            }

                            // Nick
                            LoginField {
                                id: nickField
                                objectName: "loginNickField"
                                Layout.fillWidth: true
                                leadingIcon: "person"
                                placeholderText: qsTr("¿Cómo te llamas?")
                                Accessible.name: qsTr("Nick")
                                text: login.nick
                                onTextEdited: login.nick = text
                                trailingWidth: randomNick.width
                                IconButton {
                                    id: randomNick
                                    objectName: "loginRandomNickButton"
                                    text: qsTr("Apodo aleatorio")
                                    iconName: "casino"
                                    anchors.right: parent.right
                                    anchors.rightMargin: 4
                                    anchors.verticalCenter: parent.verticalCenter
                                    onClicked: login.generateRandomNick()
                                }
                            }

                            // Password, registered users only
                            LoginField {
                                id: passwordField
                                objectName: "loginPasswordField"
                                visible: login.selectedTab === 1
                                Layout.fillWidth: true
                                leadingIcon: "lock"
                                placeholderText: qsTr("Contraseña")
                                obscureText: login.obscurePassword
                                text: login.password
                                onTextEdited: login.password = text
                                trailingWidth: eye.width
                                IconButton {
                                    id: eye
                                    objectName: "loginPasswordEye"
                                    text: login.obscurePassword ? qsTr("Mostrar contraseña") : qsTr("Ocultar contraseña")
                                    iconName: login.obscurePassword ? "visibility" : "visibility_off"
                                    anchors.right: parent.right
                                    anchors.rightMargin: 4
                                    anchors.verticalCenter: parent.verticalCenter
                                    onClicked: login.toggleObscurePassword()
                                }
                            }

                            // Channel
                            ChannelSelector {
                                Layout.fillWidth: true
                                channels: login.channels
                                text: login.channel
                                onTextEdited: (text) => login.channel = text
                                onRefreshRequested: login.loadChannels()
                            }

                            // Theme
                            ThemePalette {
                                Layout.fillWidth: true
                            }

                            // Simple mode
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 12
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    Label {
                                        text: qsTr("Modo Simple")
                                        font.pixelSize: 15
                                        font.bold: true
                                        Layout.fillWidth: true
                                    }
                                    Label {
                                        text: qsTr("Interfaz ampliada para personas mayores o sin conocimientos técnicos")
                                        font.pixelSize: 12
                                        color: Theme.textSecondary
                                        wrapMode: Text.Wrap
                                        Layout.fillWidth: true
                                    }
                                }
                                Switch {
                                    objectName: "loginSimpleModeSwitch"
                                    checked: login.simpleMode
                                    onToggled: login.toggleSimpleMode()
                                    Accessible.name: qsTr("Modo Simple")
                                }
                            }

                            // More options
                            AbstractButton {
                                id: moreOptions
                                objectName: "loginMoreOptions"
                                text: qsTr("Más opciones")
                                Layout.fillWidth: true
                                implicitHeight: 40
                                focusPolicy: Qt.StrongFocus
                                // Checked says whether the options show (a screen
                                // reader reads it from the button itself).
                                checkable: true
                                checked: root.moreOptionsOpen
                                Accessible.role: Accessible.Button
                                Accessible.name: text
                                Accessible.checkable: true
                                Accessible.checked: root.moreOptionsOpen
                                Accessible.onPressAction: moreOptions.clicked()
                                onClicked: root.moreOptionsOpen = !root.moreOptionsOpen
                                background: Rectangle {
                                    radius: 8
                                    color: moreOptions.hovered || moreOptions.visualFocus ? Theme.hoverColor : "transparent"
                                }
                                contentItem: RowLayout {
                                    spacing: 8
                                    Icon {
                                        name: "tune"
                                        size: 20
                                        color: Theme.textSecondary
                                    }
                                    Label {
                                        text: moreOptions.text
                                        font.pixelSize: 14
                                        Layout.fillWidth: true
                                    }
                                    Icon {
                                        name: root.moreOptionsOpen ? "expand_less" : "expand_more"
                                        size: 22
                                        color: Theme.textSecondary
                                    }
                                }
                            }

                            ColumnLayout {
                                visible: root.moreOptionsOpen
                                Layout.fillWidth: true
                                spacing: 12

                                Label {
                                    text: qsTr("Género:")
                                    font.pixelSize: 14
                                }
                                Flow {
                                    Layout.fillWidth: true
                                    spacing: 8
                                    Repeater {
                                        model: [
                                            { letter: "M", text: qsTr("Hombre"), icon: "male" },
                                            { letter: "F", text: qsTr("Mujer"), icon: "female" },
                                            { letter: "O", text: qsTr("Otro"), icon: "transgender" },
                                        ]
                                        // Each chip follows the state's gender and
                                        // sets it when pressed.
                                        onItemAdded: (index, item) => {
                                            const letter = item.modelData.letter
                                            item.selected = Qt.binding(() => login.gender === letter)
                                            item.clicked.connect(() => login.setGender(letter))
                                        }
                                        delegate: GenderChip {
                                            required property var modelData
                                            text: modelData.text
                                            iconName: modelData.icon
                                        }
                                    }
                                }
                                CheckBox {
                                    objectName: "loginAutoReconnect"
                                    text: qsTr("Reconectar al abrir")
                                    checked: login.autoReconnectEnabled
                                    onToggled: login.setAutoReconnectEnabled(checked)
                                }
                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: 10
                                    LoginField {
                                        objectName: "loginHostField"
                                        Layout.fillWidth: true
                                        leadingIcon: "dns"
                                        placeholderText: qsTr("Host")
                                        text: login.host
                                        onTextEdited: login.host = text
                                    }
                                    LoginField {
                                        objectName: "loginPortField"
                                        Layout.preferredWidth: 120
                                        placeholderText: qsTr("Puerto")
                                        inputMethodHints: Qt.ImhDigitsOnly
                                        text: login.port
                                        onTextEdited: login.port = text
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }

        // --- action bar -------------------------------------------------------
        Rectangle {
            id: actionBar
            Layout.fillWidth: true
            implicitHeight: actionColumn.implicitHeight + 24
            color: Qt.rgba(Theme.surface.r, Theme.surface.g, Theme.surface.b, 0.94)
            Behavior on color { ColorAnimation { duration: Theme.transitionDuration } }

            ColumnLayout {
                id: actionColumn
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 12
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                spacing: 8

                // "Ver todos los temas", "Créditos y agradecimientos",
                // "Conexión rápida": one line wide, two lines narrow.
                GridLayout {
                    objectName: "loginActionLinks"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.fillWidth: false
                    Layout.maximumWidth: actionColumn.width
                    columns: root.narrow ? 2 : 3
                    columnSpacing: 8
                    rowSpacing: 2
                    ActionLink {
                        objectName: "loginThemesLink"
                        iconName: "palette"
                        text: qsTr("Ver todos los temas")
                        Layout.alignment: Qt.AlignHCenter
                        onClicked: login.showThemeSelector()
                    }
                    ActionLink {
                        objectName: "loginCreditsLink"
                        iconName: "info_outline"
                        text: qsTr("Créditos y agradecimientos")
                        Layout.alignment: Qt.AlignHCenter
                        onClicked: root._dialog(creditsDialogLoader).open()
                    }
                    ActionLink {
                        objectName: "loginQuickConnectLink"
                        iconName: "flash_on"
                        text: qsTr("Conexión rápida")
                        Layout.columnSpan: root.narrow ? 2 : 1
                        Layout.alignment: Qt.AlignHCenter
                        onClicked: login.quickConnect()
                    }
                }

                Label {
                    objectName: "loginVersion"
                    visible: login.appVersion !== ""
                    text: login.appVersion
                    font.pixelSize: 12
                    color: Theme.textSecondary
                    Layout.alignment: Qt.AlignHCenter
                }

                Rectangle {
                    id: errorBox
                    objectName: "loginErrorBox"
                    visible: login.errorMessage !== ""
                    Layout.fillWidth: true
                    implicitHeight: errorRow.implicitHeight + 20
                    radius: 8
                    color: Qt.rgba(Theme.error.r, Theme.error.g, Theme.error.b, 0.15)
                    border.width: 1
                    border.color: Theme.error
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: login.errorMessage

                    RowLayout {
                        id: errorRow
                        anchors.fill: parent
                        anchors.margins: 10
                        spacing: 8
                        Icon {
                            name: "error_outline"
                            size: 20
                            color: Theme.errorText
                            Layout.alignment: Qt.AlignTop
                        }
                        Label {
                            text: login.errorMessage
                            textFormat: Text.PlainText
                            color: Theme.isDark ? Qt.lighter(Theme.errorText, 1.35) : Theme.errorText
                            wrapMode: Text.Wrap
                            font.pixelSize: 14
                            Layout.fillWidth: true
                        }
                    }
                }

                ColumnLayout {
                    visible: login.isConnecting
                    Layout.fillWidth: true
                    spacing: 6
                    ProgressBar {
                        objectName: "loginProgress"
                        value: login.progress
                        Layout.fillWidth: true
                        Accessible.name: qsTr("Progreso de la conexión")
                    }
                    Label {
                        text: login.connectStepLabel
                        font.pixelSize: 13
                        color: Theme.textSecondary
                        Layout.alignment: Qt.AlignHCenter
                    }
                }

                AccentButton {
                    objectName: "loginEnterButton"
                    visible: !login.isConnecting
                    text: login.mainButtonText
                    Layout.fillWidth: true
                    onClicked: login.confirmBeforeConnect()
                }
            }
        }
    }

    // Each dialog below is made on its first opening; the screen then hands
    // it the state, the width it centres in and the palette.

    // --- "Antes de entrar" ----------------------------------------------------
    Loader {
        id: confirmDialogLoader
        active: false
        sourceComponent: EntryConfirmDialog {}
    }
    Binding { target: confirmDialogLoader.item; property: "controller"; value: login }
    Binding { target: confirmDialogLoader.item; property: "width"; value: Math.min(root.width - 32, 440) }
    Binding { target: confirmDialogLoader.item; property: "palette"; value: root.palette }
    Connections {
        target: confirmDialogLoader.item as EntryConfirmDialog
        function onRulesRequested() { root.openRules() }
        // Closed by the user (Escape, outside, "Cancelar"): no answer. Closed
        // because the rules page came on top: the question stays open.
        function onClosed() {
            if (login.confirmDialogOpen && root.pageActive)
                login.finishConfirmation(false)
        }
    }

    // --- "Conexión ZNC" -------------------------------------------------------
    Loader {
        id: zncDialogLoader
        active: false
        sourceComponent: ZncCredentialsDialog {}
    }
    Binding { target: zncDialogLoader.item; property: "controller"; value: login }
    Binding { target: zncDialogLoader.item; property: "width"; value: Math.min(root.width - 32, 420) }
    Binding { target: zncDialogLoader.item; property: "palette"; value: root.palette }

    // A text link of the action bar: an icon and a label in the primary colour.
    component ActionLink: AbstractButton {
        id: link
        property string iconName
        padding: 6
        Accessible.role: Accessible.Link
        Accessible.name: text
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        contentItem: RowLayout {
            spacing: 4
            Icon {
                name: link.iconName
                size: 16
                color: Theme.primaryText
            }
            Label {
                text: link.text
                font.pixelSize: 13
                font.underline: link.hovered || link.visualFocus
                color: Theme.primaryText
            }
        }
        background: Rectangle {
            radius: 6
            color: link.down ? Theme.focusColor : "transparent"
            border.width: link.visualFocus ? 2 : 0
            border.color: Theme.focusColor
        }
    }

    // --- "Registrar Nick" -----------------------------------------------------
    Loader {
        id: registrationDialogLoader
        active: false
        sourceComponent: NickRegistrationDialog {}
    }
    Binding { target: registrationDialogLoader.item; property: "controller"; value: login }
    Binding { target: registrationDialogLoader.item; property: "width"; value: Math.min(root.width - 32, 440) }
    Binding { target: registrationDialogLoader.item; property: "palette"; value: root.palette }

    // --- "Créditos y Apoyos" --------------------------------------------------
    Loader {
        id: creditsDialogLoader
        active: false
        sourceComponent: CreditsDialog {
            id: creditsDialog
        }
    }

    // --- "Seleccionar Tema" ---------------------------------------------------
    Loader {
        id: themeSelectorLoader
        active: false
        sourceComponent: ThemeSelectorDialog {
            parent: Overlay.overlay
        }
    }

    // The snack bar: a short message at the bottom that goes by itself.
    Popup {
        id: snack
        objectName: "loginSnack"
        property string text
        // Above every dialog, the one that asked for it included.
        z: 1000
        // It goes by itself; a click elsewhere meanwhile reaches its target.
        closePolicy: Popup.NoAutoClose
        x: (root.width - width) / 2
        y: root.height - height - 24
        padding: 14
        background: Rectangle {
            radius: 8
            color: "#323232"
        }
        contentItem: SnackBarFeedback {
            text: snack.text
            iconSource: ""
            Accessible.role: Accessible.AlertMessage
            Accessible.name: snack.text
        }
        Timer {
            id: snackTimer
            interval: 4000
            onTriggered: snack.close()
        }
        function show(message) {
            text = message
            open()
            snackTimer.restart()
        }
    }
}
