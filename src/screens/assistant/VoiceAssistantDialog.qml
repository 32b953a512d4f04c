import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Asistente de Voz": a help question asked by voice or typed, the words
// heard while listening, and the answer shown (and read aloud by the state).
// The state decides; closing the dialog (the cross, a click outside,
// Escape) tells it, which ends any capture and any speech.
Popup {
    id: root
    objectName: "voiceAssistantDialog"
    // A popup has no title: its item, the node a screen reader meets,
    // carries the name.
    Component.onCompleted: root.contentItem.parent.Accessible.name = qsTr("Asistente de Voz")

    // The root scope's dialog state (the chat screen opens it through the
    // assistant actions); a test may hand another.
    property VoiceAssistantDialogState dialogState: handle.state
    property real textScale: 1

    readonly property color errorRed: Theme.error
    // Text on the accent colour.
    readonly property color onAccent: Theme.contrastOn(Theme.accent)

    VoiceAssistantDialogHandle {
        id: handle
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 400, 400)
    height: Math.min(implicitHeight, parent ? parent.height - 32 : implicitHeight)
    modal: true
    focus: true
    padding: 20
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onClosed: if (root.dialogState) root.dialogState.close()

    Connections {
        target: root.dialogState
        function onOpenChanged() {
            if (root.dialogState.open)
                root.open()
            else
                root.close()
        }
    }

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    background: Rectangle { radius: 20; color: Theme.surface }

    Flickable {
        id: flick
        anchors.fill: parent
        implicitWidth: column.implicitWidth
        implicitHeight: column.implicitHeight
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: flick.contentHeight > flick.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

        ColumnLayout {
            id: column
            width: flick.width
            spacing: 14

            // 1. Header.
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                Icon {
                    name: "mic"
                    size: 26 * root.textScale
                    color: Theme.accentText
                }
                Label {
                    Layout.fillWidth: true
                    text: qsTr("Asistente de Voz")
                    textFormat: Text.PlainText
                    font.pixelSize: 20 * root.textScale
                    font.bold: true
                    color: Theme.textPrimary
                    elide: Text.ElideRight
                }
                IconButton {
                    objectName: "voiceAssistantCloseButton"
                    iconName: "close"
                    text: qsTr("Cerrar")
                    onClicked: root.dialogState.close()
                }
            }

            // 2. The welcome of a help channel.
            Rectangle {
                objectName: "voiceAssistantWelcome"
                Layout.fillWidth: true
                visible: root.dialogState ? root.dialogState.showWelcome : false
                implicitHeight: welcome.implicitHeight + 24
                radius: 12
                color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.12)
                border.width: 1
                border.color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.35)
                Accessible.role: Accessible.StaticText
                Accessible.name: welcomeTitle.text
                RowLayout {
                    id: welcome
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 10
                    Icon {
                        Layout.alignment: Qt.AlignTop
                        name: "info"
                        size: 22 * root.textScale
                        color: Theme.primaryText
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 6
                        Label {
                            id: welcomeTitle
                            objectName: "voiceAssistantWelcomeTitle"
                            Layout.fillWidth: true
                            text: root.dialogState ? root.dialogState.welcomeTitle : ""
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: 15 * root.textScale
                            font.bold: true
                            color: Theme.textPrimary
                        }
                        Label {
                            Layout.fillWidth: true
                            text: root.dialogState ? root.dialogState.welcomeText : ""
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: 13 * root.textScale
                            color: Theme.textPrimary
                        }
                    }
                }
            }

            // 3. Listening, with the words heard so far.
            Rectangle {
                objectName: "voiceAssistantListening"
                Layout.fillWidth: true
                visible: root.dialogState ? root.dialogState.isListening : false
                implicitHeight: listening.implicitHeight + 24
                radius: 12
                color: Qt.rgba(root.errorRed.r, root.errorRed.g, root.errorRed.b, 0.08)
                border.width: 2
                border.color: root.errorRed
                ColumnLayout {
                    id: listening
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 8
                    SmallSpinner {
                        Layout.alignment: Qt.AlignHCenter
                        implicitWidth: 32 * root.textScale
                        implicitHeight: 32 * root.textScale
                        lineWidth: 3
                        running: parent.visible
                        color: root.errorRed
                    }
                    Label {
                        Layout.fillWidth: true
                        text: qsTr("Escuchando...")
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        font.pixelSize: 15 * root.textScale
                        font.bold: true
                        color: root.errorRed
                    }
                    Label {
                        objectName: "voiceAssistantTranscript"
                        Layout.fillWidth: true
                        visible: text.length > 0
                        text: root.dialogState ? root.dialogState.transcript : ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                        font.pixelSize: 14 * root.textScale
                        font.italic: true
                        color: Theme.textPrimary
                    }
                }
            }

            // 4. Looking the answer up.
            RowLayout {
                objectName: "voiceAssistantProcessing"
                Layout.alignment: Qt.AlignHCenter
                visible: root.dialogState ? root.dialogState.isProcessing : false
                spacing: 10
                SmallSpinner {
                    implicitWidth: 24 * root.textScale
                    implicitHeight: 24 * root.textScale
                    lineWidth: 2.5
                    running: parent.visible
                }
                Label {
                    text: qsTr("Procesando tu pregunta...")
                    textFormat: Text.PlainText
                    font.pixelSize: 14 * root.textScale
                    color: Theme.textSecondary
                }
            }

            // 5. The answer.
            Rectangle {
                objectName: "voiceAssistantResponse"
                Layout.fillWidth: true
                visible: responseText.text.length > 0
                implicitHeight: responseRow.implicitHeight + 24
                radius: 12
                color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.12)
                RowLayout {
                    id: responseRow
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 10
                    Icon {
                        Layout.alignment: Qt.AlignTop
                        name: "smart_toy"
                        size: 22 * root.textScale
                        color: Theme.accentText
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        Label {
                            text: qsTr("Respuesta:")
                            textFormat: Text.PlainText
                            font.pixelSize: 14 * root.textScale
                            font.bold: true
                            color: Theme.textPrimary
                        }
                        Label {
                            id: responseText
                            objectName: "voiceAssistantResponseText"
                            Layout.fillWidth: true
                            text: root.dialogState ? root.dialogState.response : ""
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: 14 * root.textScale
                            color: Theme.textPrimary
                        }
                    }
                }
            }

            // 6. What went wrong.
            Rectangle {
                objectName: "voiceAssistantError"
                Layout.fillWidth: true
                visible: errorText.text.length > 0
                implicitHeight: errorRow.implicitHeight + 24
                radius: 12
                color: Qt.rgba(root.errorRed.r, root.errorRed.g, root.errorRed.b, 0.12)
                border.width: 1
                border.color: Qt.rgba(root.errorRed.r, root.errorRed.g, root.errorRed.b, 0.5)
                Accessible.role: Accessible.AlertMessage
                Accessible.name: errorText.text
                RowLayout {
                    id: errorRow
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 10
                    Icon {
                        Layout.alignment: Qt.AlignTop
                        name: "error"
                        size: 22 * root.textScale
                        color: root.errorRed
                    }
                    Label {
                        id: errorText
                        objectName: "voiceAssistantErrorText"
                        Layout.fillWidth: true
                        text: root.dialogState ? root.dialogState.errorMessage : ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 13 * root.textScale
                        color: root.errorRed
                    }
                }
            }

            // 7. The typed question.
            Label {
                text: qsTr("O escribe tu pregunta:")
                textFormat: Text.PlainText
                font.pixelSize: 14 * root.textScale
                color: Theme.textSecondary
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                TextArea {
                    id: field
                    objectName: "voiceAssistantQuestionField"
                    Layout.fillWidth: true
                    // Up to two lines; Enter asks, as a one-line field would.
                    Layout.maximumHeight: 2 * font.pixelSize * 1.4 + topPadding + bottomPadding
                    enabled: root.dialogState ? root.dialogState.fieldEnabled : false
                    text: root.dialogState ? root.dialogState.question : ""
                    onTextChanged: if (root.dialogState && root.dialogState.question !== text) root.dialogState.question = text
                    placeholderText: qsTr("Escribe tu pregunta aquí...")
                    placeholderTextColor: Theme.textSecondary
                    wrapMode: TextEdit.Wrap
                    color: Theme.textPrimary
                    font.pixelSize: 14 * root.textScale
                    Accessible.name: qsTr("Tu pregunta")
                    Keys.onReturnPressed: (event) => { event.accepted = true; root.dialogState.sendTextQuestion() }
                    Keys.onEnterPressed: (event) => { event.accepted = true; root.dialogState.sendTextQuestion() }
                    background: Rectangle {
                        radius: 10
                        color: Theme.background
                        border.width: field.activeFocus ? 2 : 1
                        border.color: field.activeFocus ? Theme.primary : Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.5)
                    }
                }
                IconButton {
                    objectName: "voiceAssistantSendButton"
                    iconName: "send"
                    iconColor: Theme.primaryText
                    text: qsTr("Enviar pregunta")
                    enabled: root.dialogState ? root.dialogState.canSend : false
                    onClicked: root.dialogState.sendTextQuestion()
                }
            }

            // 8. Speak or stop.
            Button {
                id: speakButton
                objectName: "voiceAssistantSpeakButton"
                Layout.alignment: Qt.AlignHCenter
                visible: root.dialogState ? root.dialogState.showSpeakButton : false
                text: qsTr("Hablar")
                Accessible.name: text
                font.pixelSize: 15 * root.textScale
                font.bold: true
                onClicked: root.dialogState.startListening()
                background: Rectangle {
                    implicitHeight: 44
                    radius: 22
                    color: speakButton.down ? Qt.darker(Theme.accent, 1.15) : Theme.accent
                }
                contentItem: RowLayout {
                    spacing: 6
                    Icon {
                        name: "mic"
                        size: 20 * root.textScale
                        color: root.onAccent
                    }
                    Label {
                        text: speakButton.text
                        textFormat: Text.PlainText
                        font: speakButton.font
                        color: root.onAccent
                    }
                }
            }
            Button {
                id: stopButton
                objectName: "voiceAssistantStopButton"
                Layout.alignment: Qt.AlignHCenter
                visible: root.dialogState ? root.dialogState.showStopButton : false
                text: qsTr("Detener")
                Accessible.name: text
                font.pixelSize: 15 * root.textScale
                font.bold: true
                onClicked: root.dialogState.stopListening()
                background: Rectangle {
                    implicitHeight: 44
                    radius: 22
                    color: stopButton.down ? Qt.darker("#D32F2F", 1.15) : "#D32F2F"
                }
                contentItem: RowLayout {
                    spacing: 6
                    Icon {
                        name: "stop"
                        size: 20 * root.textScale
                        color: "white"
                    }
                    Label {
                        text: stopButton.text
                        textFormat: Text.PlainText
                        font: stopButton.font
                        color: "white"
                    }
                }
            }

            // 9. Footer.
            Label {
                Layout.fillWidth: true
                text: qsTr("Pregunta sobre Orbelnet, bots Anope, comandos, radio, etc.")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 12 * root.textScale
                color: Theme.textSecondary
            }
        }
    }
}
