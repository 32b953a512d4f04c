import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// What stands before a service form: "Verificando registro del nick..."
// while the nick service is asked (a tap outside does not close it), then
// either `passed` or one of the two refusals, each with "Cerrar" and the
// way out it offers ("Registrar Nick", "Identificar Nick"), which opens once
// the refusal has gone. NickStatusGateState decides.
Item {
    id: root

    property int flow: NickStatusGateState.VirtualIP
    property real textScale: 1
    // The start of the dialogs' objectNames.
    property string namePrefix: "statusGate"
    readonly property NickStatusGateState gateState: gate

    // The form may open for `nick`.
    signal passed(string nick)
    signal snackBarRequested(string text, int durationMs, string icon, string color)

    function start() { return gate.start() }

    NickStatusGateState {
        id: gate
        flow: root.flow
        onCheckingChanged: {
            if (gate.checking)
                progress.open()
            else
                progress.close()
        }
        onPassed: root.passed(gate.nick)
        onNotRegistered: notRegistered.open()
        onNotIdentified: notIdentified.open()
        onSnackBarRequested: (text, durationMs, icon, color) => root.snackBarRequested(text, durationMs, icon, color)
    }

    Dialog {
        id: progress
        objectName: root.namePrefix + "Progress"
        title: qsTr("Verificando registro del nick...")
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(parent ? parent.width - 32 : 380, 380)
        modal: true
        closePolicy: Popup.NoAutoClose
        padding: 24
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
        background: Rectangle { radius: 16; color: Theme.surface }
        // The title is said by the spinner's text; no header repeats it.
        header: Item { }
        contentItem: RowLayout {
            spacing: 16
            SmallSpinner {
                running: progress.visible
                implicitWidth: 28
                implicitHeight: 28
                lineWidth: 3
            }
            Label {
                Layout.fillWidth: true
                text: progress.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 15 * root.textScale
                color: Theme.textPrimary
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }

    // A refusal: a title, its text, "Cerrar" and one way out. It sees
    // nothing outside itself.
    component Refusal: Dialog {
        id: refusal

        property string message
        property string actionText
        property real textScale: 1
        property bool _acting: false

        // The way out was chosen and the refusal has gone.
        signal actionChosen()

        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(parent ? parent.width - 32 : 440, 440)
        modal: true
        padding: 24
        topPadding: 12
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
        background: Rectangle { radius: 16; color: Theme.surface }
        header: Label {
            text: refusal.title
            textFormat: Text.PlainText
            color: Theme.textPrimary
            font.pixelSize: 20 * refusal.textScale
            font.bold: true
            padding: 24
            bottomPadding: 0
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        contentItem: Label {
            objectName: refusal.objectName + "Text"
            text: refusal.message
            textFormat: Text.PlainText
            color: Theme.textPrimary
            font.pixelSize: 14 * refusal.textScale
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        footer: RowLayout {
            spacing: 8
            Item { Layout.fillWidth: true }
            DialogTextButton {
                objectName: refusal.objectName + "Close"
                text: qsTr("Cerrar")
                textColor: Theme.textSecondary
                textScale: refusal.textScale
                Layout.bottomMargin: 20
                onClicked: refusal.close()
            }
            DialogTextButton {
                objectName: refusal.objectName + "Action"
                text: refusal.actionText
                textColor: Theme.primaryText
                font.bold: true
                textScale: refusal.textScale
                Layout.rightMargin: 24
                Layout.bottomMargin: 20
                onClicked: {
                    refusal._acting = true
                    refusal.close()
                }
            }
        }
        onAboutToShow: refusal._acting = false
        onClosed: {
            if (refusal._acting) {
                refusal._acting = false
                refusal.actionChosen()
            }
        }
    }

    Refusal {
        id: notRegistered
        objectName: root.namePrefix + "NotRegistered"
        title: qsTr("Nick no registrado")
        message: gate.refusalText
        actionText: qsTr("Registrar Nick")
        textScale: root.textScale
        onActionChosen: gate.registerNick()
    }
    Refusal {
        id: notIdentified
        objectName: root.namePrefix + "NotIdentified"
        title: qsTr("Nick sin identificar")
        message: gate.refusalText
        actionText: qsTr("Identificar Nick")
        textScale: root.textScale
        onActionChosen: gate.identifyNick()
    }
}
