import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Reportar un error": a short form sent to the network's team. The facts
// box shows everything that goes with the report (the nick and the window
// size included); typed passwords are masked in the fields before sending.
Dialog {
    id: root
    objectName: "errorReportDialog"
    // Drawn by the form itself; the title names it for a screen reader.
    title: qsTr("Reportar un error")

    property string nick: ""
    property alias controller: report

    // The report was accepted: the screen beneath shows the green bar.
    signal acceptedReport(string text, int durationMs, string color)

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 560, 560)
    height: Math.min(parent ? parent.height - 32 : 720, card.implicitHeight)
    modal: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: report.close()

    ErrorReportDialogState {
        id: report
        nick: root.nick
        // The overlay covers the whole window.
        windowWidth: root.parent ? root.parent.width : 0
        windowHeight: root.parent ? root.parent.height : 0
        onAccepted: (text, durationMs, color) => {
            root.close()
            root.acceptedReport(text, durationMs, color)
        }
    }

    // An error that comes (a field's, or the sending's) is scrolled into
    // view: the form is taller than a small window, and a report that fails
    // below the edge would look like a button that does nothing.
    readonly property string _errors: report.descriptionError + "\n" + report.emailError + "\n" + report.errorMessage
    on_ErrorsChanged: if (_errors.trim() !== "") Qt.callLater(root._revealError)
    function _revealError() {
        for (const shown of [descriptionErrorLabel, emailErrorLabel, errorBox]) {
            if (shown.visible) {
                ScrollIntoView.reveal(shown)
                return
            }
        }
    }

    readonly property color _fieldLine: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.3)

    component Fact: RowLayout {
        id: fact
        property string iconName
        property string label
        property string value
        Layout.fillWidth: true
        spacing: 8
        Icon { name: fact.iconName; size: 18; color: Theme.textSecondary }
        Label {
            Layout.fillWidth: true
            textFormat: Text.StyledText
            text: fact.label + ": <b>" + fact.value.replace(/&/g, "&amp;").replace(/</g, "&lt;") + "</b>"
            color: Theme.textPrimary
            font.pixelSize: 13
            elide: Text.ElideRight
        }
    }
    component Pill: Button {
        id: pill
        property string value
        property string current
        property color tint: Theme.primary
        property string iconName
        readonly property bool selected: value === current
        implicitHeight: 36
        Accessible.name: text
        // Checked says which answer is chosen (a screen reader reads it
        // from the button itself); exclusive, so pressing the chosen one
        // keeps it.
        checkable: true
        autoExclusive: true
        checked: pill.selected
        Accessible.checkable: true
        Accessible.checked: selected
        contentItem: RowLayout {
            spacing: 6
            Icon { visible: pill.iconName !== ""; name: pill.iconName; size: 16; color: pill.selected ? pill.tint : Theme.textSecondary }
            Label {
                text: pill.text
                font.bold: pill.selected
                color: pill.selected ? pill.tint : Theme.textSecondary
            }
        }
        background: Rectangle {
            radius: 18
            color: pill.selected ? Qt.rgba(pill.tint.r, pill.tint.g, pill.tint.b, pill.iconName !== "" ? 0.2 : 0.15) : Theme.background
            border.width: pill.selected ? 2 : 1
            border.color: pill.selected ? pill.tint : Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.3)
            Behavior on color { ColorAnimation { duration: Theme.reduceMotion ? 0 : 150 } }
        }
    }
    component FieldError: Label {
        Layout.fillWidth: true
        visible: text !== ""
        color: Theme.errorText
        font.pixelSize: 12
        wrapMode: Text.Wrap
    }
    component FieldFrame: Rectangle {
        id: frame
        property bool focused
        color: Theme.background
        radius: 8
        border.width: frame.focused ? 2 : 1
        border.color: frame.focused ? Theme.primary : Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.3)
    }

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    background: Rectangle {
        radius: 24
        color: Theme.surface
        border.width: 1
        border.color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.3)
    }
    header: Item {}
    footer: Item {}

    contentItem: ColumnLayout {
        id: card
        spacing: 0
        implicitHeight: band.implicitHeight + form.contentHeight + sendRow.implicitHeight + 24

        Rectangle {
            id: band
            Layout.fillWidth: true
            implicitHeight: 64
            radius: 24
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Theme.primary }
                GradientStop { position: 1; color: Theme.secondary }
            }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 8
                spacing: 12
                Rectangle {
                    implicitWidth: 36
                    implicitHeight: 36
                    radius: 8
                    color: Qt.rgba(1, 1, 1, 0.2)
                    Icon { anchors.centerIn: parent; name: "bug_report"; size: 22; color: Theme.onBand }
                }
                Label {
                    Layout.fillWidth: true
                    text: qsTr("Reportar un error")
                    color: Theme.onBand
                    font.pixelSize: 18
                    font.bold: true
                    elide: Text.ElideRight
                }
                IconButton {
                    objectName: "errorReportClose"
                    iconName: "close"
                    iconColor: Theme.onBand
                    text: qsTr("Cerrar")
                    onClicked: root.close()
                }
            }
        }

        Flickable {
            id: form
            objectName: "errorReportForm"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: contentHeight
            clip: true
            contentHeight: fields.implicitHeight + 32
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: fields
                x: 16
                y: 16
                width: form.width - 32
                spacing: 10

                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: facts.implicitHeight + 20
                    radius: 12
                    color: Theme.background
                    border.width: 1
                    border.color: root._fieldLine
                    ColumnLayout {
                        id: facts
                        x: 10
                        y: 10
                        width: parent.width - 20
                        spacing: 4
                        Fact { iconName: "devices"; label: qsTr("Plataforma"); value: report.platform }
                        Fact { iconName: "tag"; label: qsTr("Versión"); value: report.version || "..." }
                        Fact { iconName: "phone_android"; label: qsTr("Dispositivo"); value: report.device || "..." }
                        Fact { iconName: "computer"; label: qsTr("Sistema"); value: report.os || "..." }
                        Fact { iconName: "person"; label: qsTr("Nick"); value: report.shownNick || "..." }
                        Fact { iconName: "aspect_ratio"; label: qsTr("Pantalla"); value: report.screen }
                    }
                }

                Label { text: qsTr("Severidad"); color: Theme.textPrimary; font.bold: true }
                Flow {
                    Layout.fillWidth: true
                    spacing: 8
                    Pill { objectName: "severity_critico"; text: qsTr("Crítico"); value: "critico"; current: report.severity; tint: "#F44336"; iconName: "error"; onClicked: report.severity = value }
                    Pill { objectName: "severity_alto"; text: qsTr("Alto"); value: "alto"; current: report.severity; tint: "#FF9800"; iconName: "warning"; onClicked: report.severity = value }
                    Pill { objectName: "severity_medio"; text: qsTr("Medio"); value: "medio"; current: report.severity; tint: "#FFC107"; iconName: "info"; onClicked: report.severity = value }
                    Pill { objectName: "severity_bajo"; text: qsTr("Bajo"); value: "bajo"; current: report.severity; tint: "#4CAF50"; iconName: "low_priority"; onClicked: report.severity = value }
                }

                Label { text: qsTr("¿Qué ha fallado?"); color: Theme.textSecondary }
                TextArea {
                    id: description
                    objectName: "errorReportDescription"
                    Accessible.name: qsTr("¿Qué ha fallado?")
                    Layout.fillWidth: true
                    Layout.minimumHeight: 72
                    placeholderText: qsTr("Describe el problema: qué hacías, qué esperabas y qué pasó...")
                    wrapMode: TextEdit.Wrap
                    text: report.description
                    onTextChanged: {
                        if (length > 2000)
                            remove(2000, length)
                        report.description = text
                    }
                    color: Theme.textPrimary
                    placeholderTextColor: Theme.textSecondary
                    background: FieldFrame { focused: description.activeFocus }
                }
                RowLayout {
                    Layout.fillWidth: true
                    FieldError { id: descriptionErrorLabel; objectName: "errorReportDescriptionError"; text: report.descriptionError }
                    Label { Layout.alignment: Qt.AlignRight; text: description.length + "/2000"; color: Theme.textSecondary; font.pixelSize: 11 }
                }

                Label { text: qsTr("¿Se reproduce siempre?"); color: Theme.textPrimary; font.bold: true }
                Flow {
                    Layout.fillWidth: true
                    spacing: 8
                    Pill { objectName: "repro_siempre"; text: qsTr("Siempre"); value: "siempre"; current: report.reproducible; onClicked: report.reproducible = value }
                    Pill { objectName: "repro_a_veces"; text: qsTr("A veces"); value: "a_veces"; current: report.reproducible; onClicked: report.reproducible = value }
                    Pill { objectName: "repro_primera_vez"; text: qsTr("Primera vez"); value: "primera_vez"; current: report.reproducible; onClicked: report.reproducible = value }
                    Pill { objectName: "repro_no_se_puede"; text: qsTr("No se puede"); value: "no_se_puede"; current: report.reproducible; onClicked: report.reproducible = value }
                }

                Label { text: qsTr("Pasos para reproducir (opcional)"); color: Theme.textSecondary }
                TextArea {
                    id: steps
                    objectName: "errorReportSteps"
                    Accessible.name: qsTr("Pasos para reproducir (opcional)")
                    Layout.fillWidth: true
                    Layout.minimumHeight: 56
                    placeholderText: qsTr("1. Abro la app\n2. Me conecto a #canal\n3. Pulso enviar\n4. La app se cierra")
                    wrapMode: TextEdit.Wrap
                    text: report.steps
                    onTextChanged: {
                        if (length > 1500)
                            remove(1500, length)
                        report.steps = text
                    }
                    color: Theme.textPrimary
                    placeholderTextColor: Theme.textSecondary
                    background: FieldFrame { focused: steps.activeFocus }
                }

                Label { text: qsTr("Email de contacto (opcional)"); color: Theme.textSecondary }
                TextField {
                    id: email
                    objectName: "errorReportEmail"
                    Accessible.name: qsTr("Email de contacto (opcional)")
                    Layout.fillWidth: true
                    placeholderText: qsTr("Para responderte si necesitamos más datos")
                    inputMethodHints: Qt.ImhEmailCharactersOnly
                    text: report.email
                    onTextChanged: report.email = text
                    color: Theme.textPrimary
                    placeholderTextColor: Theme.textSecondary
                    background: FieldFrame { focused: email.activeFocus }
                }
                FieldError { id: emailErrorLabel; objectName: "errorReportEmailError"; text: report.emailError }

                Rectangle {
                    id: errorBox
                    objectName: "errorReportErrorBox"
                    Layout.fillWidth: true
                    visible: report.errorMessage !== ""
                    implicitHeight: errorRow.implicitHeight + 20
                    radius: 8
                    color: "transparent"
                    border.color: Theme.error
                    RowLayout {
                        id: errorRow
                        x: 10
                        y: 10
                        width: parent.width - 20
                        spacing: 8
                        Icon { name: "error"; size: 18; color: Theme.errorText }
                        Label {
                            Layout.fillWidth: true
                            text: report.errorMessage
                            textFormat: Text.PlainText
                            color: Theme.errorText
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }
        }

        Item {
            id: sendRow
            Layout.fillWidth: true
            implicitHeight: 72
            Button {
                id: send
                objectName: "errorReportSend"
                anchors.fill: parent
                anchors.margins: 12
                enabled: !report.isSubmitting
                text: report.isSubmitting ? qsTr("Enviando...") : qsTr("Enviar reporte")
                Accessible.name: text
                onClicked: report.submit()
                contentItem: RowLayout {
                    spacing: 8
                    Item { Layout.fillWidth: true }
                    BusyIndicator { visible: report.isSubmitting; running: visible; implicitWidth: 20; implicitHeight: 20 }
                    Icon { visible: !report.isSubmitting; name: "send"; size: 20; color: Theme.onPrimary }
                    Label { text: send.text; color: Theme.onPrimary; font.bold: true }
                    Item { Layout.fillWidth: true }
                }
                background: Rectangle {
                    radius: 12
                    color: send.enabled ? (send.down ? Qt.darker(Theme.primary, 1.15) : Theme.primary)
                                        : Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.6)
                    border.width: send.visualFocus ? 2 : 0
                    border.color: Theme.focusColor
                }
            }
        }
    }
}
