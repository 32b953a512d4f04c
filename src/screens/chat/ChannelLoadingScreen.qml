import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// What the chat screen shows while the connection is down: the spinner,
// "Conectando a <name>..." and an endless bar. After 15 s it says it is
// taking long and offers "Reintentar" and "Desconectar". It goes by itself
// when the chat screen stops choosing it; nothing here watches the
// connection.
Rectangle {
    id: root
    objectName: "channelLoadingScreen"

    // The name in the title: a channel, or "Conectando...".
    property string channelName
    // Multiplies every text size.
    property real textScale: 1
    // How long until the screen offers the retry; counted once per screen.
    property int takingLongDelayMs: 15000
    property bool takingLong: false

    signal retry()
    signal disconnectRequested()

    color: Theme.background

    Timer {
        interval: root.takingLongDelayMs
        running: true
        onTriggered: root.takingLong = true
    }

    // A light tint of the theme's colours from the top-left corner to the
    // bottom-right one.
    Canvas {
        id: tint
        anchors.fill: parent
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const gradient = ctx.createLinearGradient(0, 0, width, height)
            gradient.addColorStop(0, Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.1))
            gradient.addColorStop(0.5, Qt.rgba(Theme.secondary.r, Theme.secondary.g, Theme.secondary.b, 0.05))
            gradient.addColorStop(1, Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.1))
            ctx.fillStyle = gradient
            ctx.fillRect(0, 0, width, height)
        }
        Connections {
            target: Theme
            function onThemeChanged() { tint.requestPaint() }
        }
    }

    // A button of the retry row: an icon and a text in the primary colour,
    // framed when `outlined`.
    component LoadingAction: AbstractButton {
        id: action
        property string iconName
        property bool outlined: false
        property real textScale: 1
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        implicitHeight: Math.max(40, implicitContentHeight + topPadding + bottomPadding)
        leftPadding: 16
        rightPadding: 16
        topPadding: 8
        bottomPadding: 8
        Accessible.name: text
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        contentItem: RowLayout {
            spacing: 8
            Icon {
                name: action.iconName
                size: 18 * action.textScale
                color: Theme.primaryText
            }
            Label {
                text: action.text
                color: Theme.primaryText
                font.pixelSize: 14 * action.textScale
                font.weight: Font.Medium
            }
        }
        background: Rectangle {
            radius: 20
            color: action.down ? Theme.focusColor : (action.hovered || action.visualFocus ? Theme.hoverColor : "transparent")
            border.width: action.outlined ? 1 : (action.visualFocus ? 2 : 0)
            border.color: action.outlined ? Theme.primary : Theme.focusColor
        }
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 560)
        spacing: 0

        ModernLoadingSpinner {
            Layout.alignment: Qt.AlignHCenter
        }
        Label {
            objectName: "loadingTitle"
            text: qsTr("Conectando a ") + root.channelName + "..."
            textFormat: Text.PlainText
            color: Theme.primaryText
            font.pixelSize: 24 * root.textScale
            font.bold: true
            font.letterSpacing: 1.2
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Layout.topMargin: 40
            Accessible.role: Accessible.Heading
        }
        Label {
            objectName: "loadingLine"
            text: root.takingLong ? qsTr("Tarda más de lo habitual") : qsTr("Cargando canal")
            color: Theme.textSecondary
            font.pixelSize: 16 * root.textScale
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Layout.topMargin: 16
        }
        LoadingProgressBar {
            Layout.preferredWidth: 200
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            Accessible.role: Accessible.ProgressBar
            Accessible.name: qsTr("Cargando canal")
        }
        Flow {
            visible: root.takingLong
            spacing: 12
            Layout.topMargin: 24
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: parent.width
            Layout.preferredWidth: Math.min(parent.width, retryButton.implicitWidth + spacing + disconnectButton.implicitWidth)

            LoadingAction {
                id: retryButton
                objectName: "loadingRetryButton"
                textScale: root.textScale
                text: qsTr("Reintentar")
                iconName: "refresh"
                outlined: true
                onClicked: root.retry()
            }
            LoadingAction {
                id: disconnectButton
                objectName: "loadingDisconnectButton"
                textScale: root.textScale
                text: qsTr("Desconectar")
                iconName: "logout"
                onClicked: root.disconnectRequested()
            }
        }
    }
}
