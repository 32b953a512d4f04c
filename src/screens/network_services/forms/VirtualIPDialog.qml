import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Solicitar IP Virtual", behind the nick service's status gate: one field
// for the vhost, checked as typed when the form is sent, and the own nick,
// read-only. VirtualIPFormState checks and sends; a request that could not
// be written keeps the form open and says why.
Item {
    id: root
    objectName: "virtualIPForm"

    property real textScale: 1
    readonly property VirtualIPFormState formState: form
    readonly property NickStatusGateState gateState: gate.gateState

    signal snackBarRequested(string text, int durationMs, string icon, string color)

    // The gate first; the form once the own nick is registered and
    // identified.
    function openDialog() { return gate.start() }

    function submit() { form.submit(vhostField.text) }

    NickStatusGate {
        id: gate
        flow: NickStatusGateState.VirtualIP
        namePrefix: "virtualIPGate"
        textScale: root.textScale
        onPassed: (nick) => {
            form.open(nick)
            nickField.setText(form.nick)
            dialog.open()
        }
        onSnackBarRequested: (text, durationMs, icon, color) => root.snackBarRequested(text, durationMs, icon, color)
    }

    VirtualIPFormState {
        id: form
        onCloseRequested: dialog.close()
        onSnackBarRequested: (text, durationMs, icon, color) => root.snackBarRequested(text, durationMs, icon, color)
    }

    ServiceFormDialog {
        id: dialog
        objectName: "virtualIPDialog"
        emoji: "🌐"
        heading: qsTr("Solicitar IP Virtual")
        subheading: qsTr("Solicita un host virtual (vhost) para tu nick")
        submitText: qsTr("Solicitar IP Virtual")
        submitting: form.submitting
        maxWidth: 500
        textScale: root.textScale
        onSubmitRequested: root.submit()
        // Each opening is a new form.
        onAboutToShow: vhostField.clear()
        onOpened: vhostField.focusEditor()

        // The information box.
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: infoColumn.implicitHeight + 24
            radius: 10
            color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.1)
            border.width: 1
            border.color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.3)
            ColumnLayout {
                id: infoColumn
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 12
                spacing: 6
                RowLayout {
                    spacing: 8
                    Icon {
                        name: "info_outline"
                        size: 20
                        color: Theme.primaryText
                    }
                    Label {
                        text: qsTr("Información")
                        textFormat: Text.PlainText
                        font.pixelSize: 14 * root.textScale
                        font.bold: true
                        color: Theme.primaryText
                    }
                }
                Label {
                    objectName: "virtualIPInfo"
                    Layout.fillWidth: true
                    text: qsTr("Un host virtual (vhost) te permite ocultar tu IP real y mostrar un host personalizado. Ejemplo:")
                          + " " + form.example
                    textFormat: Text.PlainText
                    font.pixelSize: 13 * root.textScale
                    color: Theme.textPrimary
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }

        ServiceFormField {
            id: vhostField
            objectName: "virtualIPVhost"
            Layout.fillWidth: true
            label: qsTr("Host Virtual (vhost) *")
            helper: qsTr("El vhost debe ser un nombre de host válido")
            hint: form.example
            iconName: "dns"
            error: form.vhostError
            inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase | Qt.ImhUrlCharactersOnly
            textScale: root.textScale
            onAccepted: root.submit()
        }

        ServiceFormField {
            id: nickField
            objectName: "virtualIPNick"
            Layout.fillWidth: true
            label: qsTr("Nick de IRC *")
            iconName: "person"
            readOnly: true
            textScale: root.textScale
        }

        Label {
            objectName: "virtualIPSendError"
            Layout.fillWidth: true
            visible: text !== ""
            text: form.sendError
            textFormat: Text.PlainText
            font.pixelSize: 13 * root.textScale
            color: Theme.isDark ? Qt.lighter(Theme.errorText, 1.35) : Theme.errorText
            wrapMode: Text.Wrap
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
    }
}
