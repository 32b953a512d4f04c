import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Centro de Ayuda Orbelnet": the chat screen's one door to help, a sheet
// at the bottom of the window with four ways to get it. The ticket button
// leaves the sheet open; the other three close it.
Popup {
    id: root
    objectName: "supportSheet"

    property alias controller: sheetState
    // What holds the sheet for the chat screen (the support layer, which
    // lives as long as the screen); its life decides whether the remote
    // support dialog still opens.
    property QtObject screen: null

    signal snackBarRequested(string text, int durationMs)
    signal remoteSupportDialogRequested()
    signal errorReportDialogRequested(string nick)
    signal joinChannelRequested(string name)

    // A popup has no title: its item, the node a screen reader meets,
    // carries the name.
    Component.onCompleted: root.contentItem.parent.Accessible.name = qsTr("Centro de Ayuda Orbelnet")

    parent: Overlay.overlay
    x: 16
    width: parent ? parent.width - 32 : 480
    y: parent ? Math.max(16, parent.height - height - 16) : 0
    height: parent ? Math.min(parent.height - 32, body.implicitHeight + 40) : body.implicitHeight + 40
    modal: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    SupportSheetState {
        id: sheetState
        chat: root.screen
        onCloseRequested: root.close()
        onJoinChannelRequested: (name) => root.joinChannelRequested(name)
        onSnackBarRequested: (text, durationMs) => root.snackBarRequested(text, durationMs)
        onRemoteSupportDialogRequested: root.remoteSupportDialogRequested()
        onErrorReportDialogRequested: (nick) => root.errorReportDialogRequested(nick)
    }

    // Text on the gradient card: readable in every theme.
    readonly property color _ink: Theme.contrastOn(Theme.primary)

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    background: Item {
        Rectangle {
            anchors.fill: parent
            anchors.topMargin: 6
            radius: 24
            color: Qt.rgba(0, 0, 0, 0.35)
        }
        Rectangle {
            anchors.fill: parent
            radius: 24
            color: Theme.background
        }
        Rectangle {
            anchors.fill: parent
            radius: 24
            gradient: Gradient {
                orientation: Gradient.Vertical
                GradientStop { position: 0; color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.95) }
                GradientStop { position: 1; color: Qt.rgba(Theme.secondary.r, Theme.secondary.g, Theme.secondary.b, 0.95) }
            }
        }
    }

    component SheetButton: Button {
        id: b
        property string iconName
        property string emoji
        property color fill: "transparent"
        property bool outlined: false
        // Text on the gradient card.
        readonly property color ink: Theme.contrastOn(Theme.primary)
        Layout.fillWidth: true
        implicitHeight: 48
        Accessible.name: text
        contentItem: RowLayout {
            spacing: 8
            Item { Layout.fillWidth: true }
            Icon { visible: b.iconName !== ""; name: b.iconName; size: 20; color: b.outlined ? b.ink : Theme.contrastOn(b.fill) }
            Label { visible: b.emoji !== ""; text: b.emoji; font.pixelSize: 18 }
            Label {
                Layout.maximumWidth: b.width - 80
                text: b.text
                textFormat: Text.PlainText
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: b.outlined ? b.ink : Theme.contrastOn(b.fill)
                elide: Text.ElideRight
            }
            Item { Layout.fillWidth: true }
        }
        background: Rectangle {
            radius: 16
            color: b.outlined ? (b.down ? Theme.hoverColor : "transparent") : (b.down ? Qt.darker(b.fill, 1.15) : b.fill)
            border.width: b.visualFocus ? 2 : (b.outlined ? 1 : 0)
            border.color: b.visualFocus ? Theme.focusColor : b.ink
        }
    }

    contentItem: Flickable {
        clip: true
        contentHeight: body.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: body
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                Layout.bottomMargin: 6
                spacing: 12
                Rectangle {
                    implicitWidth: 40
                    implicitHeight: 40
                    radius: 20
                    gradient: Gradient {
                        GradientStop { position: 0; color: Theme.accent }
                        GradientStop { position: 1; color: Theme.secondary }
                    }
                    Label { anchors.centerIn: parent; text: "💬"; font.pixelSize: 20 }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        text: qsTr("Centro de Ayuda Orbelnet")
                        font.pixelSize: 18
                        font.bold: true
                        color: root._ink
                        elide: Text.ElideRight
                    }
                    Label {
                        Layout.fillWidth: true
                        text: qsTr("Elige cómo quieres contactar con soporte.")
                        font.pixelSize: 13
                        color: root._ink
                        opacity: 0.85
                        wrapMode: Text.Wrap
                    }
                }
                IconButton {
                    objectName: "supportSheetClose"
                    iconName: "close"
                    iconColor: root._ink
                    text: qsTr("Cerrar")
                    onClicked: root.close()
                }
            }
            SheetButton {
                objectName: "supportJoinHelp"
                text: qsTr("Entrar en #Ayuda")
                iconName: "forum"
                fill: Theme.accent
                onClicked: sheetState.joinHelp()
            }
            SheetButton {
                objectName: "supportRemote"
                text: qsTr("Soporte Remoto (Chrome)")
                emoji: "🖥️"
                fill: Theme.secondary
                onClicked: sheetState.openRemoteSupport()
            }
            SheetButton {
                objectName: "supportTicket"
                text: qsTr("Enviar ticket en la web")
                iconName: "support_agent"
                outlined: true
                onClicked: sheetState.openTicketSite()
            }
            Label {
                Layout.fillWidth: true
                Layout.topMargin: -4
                text: qsTr("La web de soporte se abrirá en tu navegador para crear un ticket en el Centro de Ayuda de IRC Orbelnet.")
                font.pixelSize: 11
                color: root._ink
                opacity: 0.85
                wrapMode: Text.Wrap
            }
            SheetButton {
                objectName: "supportReportError"
                text: qsTr("Enviar un error")
                iconName: "bug_report"
                outlined: true
                onClicked: sheetState.reportError()
            }
            Label {
                Layout.fillWidth: true
                Layout.topMargin: -8
                text: qsTr("Notifica un problema directamente al equipo sin salir de la app. El reporte lleva tu nick y los datos del equipo que verás antes de enviarlo.")
                font.pixelSize: 11
                color: root._ink
                opacity: 0.85
                wrapMode: Text.Wrap
            }
        }
    }
}
