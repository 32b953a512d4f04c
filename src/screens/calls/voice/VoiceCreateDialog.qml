import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// A new voice room or stream: the mode selector (the title follows it),
// the room's name and an optional password with a button that shows it.
// "Crear" shows a small ring instead of its check mark while the request
// runs; closing the dialog meanwhile drops the answer.
Dialog {
    id: root

    required property VoiceChannelsSectionState section
    property real textScale: 1

    objectName: "voiceCreateDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 400, 400)
    modal: true
    padding: 20
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Connections {
        target: root.section
        function onCreateDialogChanged() {
            // Named as its heading, which follows the mode chosen.
            root.contentItem.parent.Accessible.name = root.section.createTitle
            if (root.section.createDialogOpen && !root.visible) {
                nameField.text = ""
                passwordField.text = ""
                root.open()
            } else if (!root.section.createDialogOpen && root.visible) {
                root.close()
            }
        }
    }
    onOpened: nameField.forceActiveFocus()
    onClosed: {
        root.section.closeCreateDialog()
        nameField.text = ""
        passwordField.text = ""
    }

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    background: Rectangle { radius: 16; color: Theme.surface }
    header: RowLayout {
        spacing: 8
        Icon {
            Layout.leftMargin: 20
            Layout.topMargin: 20
            name: root.section.createTitleIcon
            size: Math.round(22 * root.textScale)
            color: Theme.primaryText
        }
        Label {
            objectName: "voiceCreateTitle"
            Layout.fillWidth: true
            Layout.topMargin: 20
            Layout.rightMargin: 20
            text: root.section.createTitle
            textFormat: Text.PlainText
            font.bold: true
            font.pixelSize: 18 * root.textScale
            color: Theme.textPrimary
            elide: Text.ElideRight
            Accessible.role: Accessible.Heading
        }
    }

    component ModeSegment: Button {
        id: segment
        property string mode
        property real textScale: 1
        property VoiceChannelsSectionState section
        readonly property bool selected: segment.section !== null && segment.section.createMode === segment.mode
        Layout.fillWidth: true
        implicitHeight: Math.round(36 * segment.textScale)
        checkable: true
        checked: segment.selected
        font.pixelSize: Math.round(13 * segment.textScale)
        Accessible.role: Accessible.RadioButton
        Accessible.name: segment.text
        Accessible.checked: segment.selected
        onClicked: if (segment.section) segment.section.createMode = segment.mode
        contentItem: Label {
            text: segment.text
            textFormat: Text.PlainText
            font: segment.font
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: segment.selected ? Theme.onPrimary : Theme.textPrimary
            elide: Text.ElideRight
        }
        background: Rectangle {
            radius: 8
            color: segment.selected ? Theme.primary : (segment.hovered ? Theme.hoverColor : "transparent")
            border.width: 1
            border.color: Theme.primary
        }
    }

    component FieldFrame: Rectangle {
        property bool focused: false
        radius: 8
        color: Theme.background
        border.width: focused ? 2 : 1
        border.color: focused ? Theme.primary : Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.5)
    }

    ColumnLayout {
        width: parent.width
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            ModeSegment {
                objectName: "voiceCreateModeVoice"
                mode: "voz"
                section: root.section
                text: qsTr("🎙️ Voz")
                textScale: root.textScale
            }
            ModeSegment {
                objectName: "voiceCreateModeStream"
                mode: "stream"
                section: root.section
                text: qsTr("📢 Stream")
                textScale: root.textScale
            }
        }

        Label {
            Layout.fillWidth: true
            text: qsTr("Nombre de la sala")
            textFormat: Text.PlainText
            font.pixelSize: 12 * root.textScale
            color: Theme.textSecondary
        }
        WebTextInput {
            id: nameField
            objectName: "voiceCreateName"
            Layout.fillWidth: true
            maximumLength: root.section.roomNameMax
            placeholderText: qsTr("Nombre de la sala")
            font.pixelSize: 14 * root.textScale
            color: Theme.textPrimary
            placeholderTextColor: Theme.textSecondary
            Accessible.name: qsTr("Nombre de la sala")
            background: FieldFrame { focused: nameField.activeFocus }
        }

        Label {
            Layout.fillWidth: true
            text: qsTr("Contraseña (opcional)")
            textFormat: Text.PlainText
            font.pixelSize: 12 * root.textScale
            color: Theme.textSecondary
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 4
            WebTextInput {
                id: passwordField
                objectName: "voiceCreatePassword"
                Layout.fillWidth: true
                obscureText: root.section.passwordHidden
                placeholderText: qsTr("Contraseña (opcional)")
                font.pixelSize: 14 * root.textScale
                color: Theme.textPrimary
                placeholderTextColor: Theme.textSecondary
                inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                Accessible.name: qsTr("Contraseña (opcional)")
                background: FieldFrame { focused: passwordField.activeFocus }
            }
            IconButton {
                objectName: "voiceCreatePasswordEye"
                text: root.section.passwordHidden ? qsTr("Mostrar contraseña") : qsTr("Ocultar contraseña")
                iconName: root.section.passwordHidden ? "visibility" : "visibility_off"
                iconSize: Math.round(20 * root.textScale)
                onClicked: root.section.passwordHidden = !root.section.passwordHidden
            }
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        background: null
        padding: 12
        DialogTextButton {
            objectName: "voiceCreateCancel"
            text: qsTr("Cancelar")
            textColor: Theme.textSecondary
            textScale: root.textScale
            onClicked: root.section.closeCreateDialog()
        }
        Button {
            id: createButton
            objectName: "voiceCreateSubmit"
            text: qsTr("Crear")
            implicitHeight: 40
            leftPadding: 14
            rightPadding: 16
            font.pixelSize: 14 * root.textScale
            font.weight: Font.Medium
            Accessible.name: root.section.creating ? qsTr("Crear, creando la sala") : qsTr("Crear")
            onClicked: root.section.submitCreate(nameField.text, passwordField.text)
            contentItem: RowLayout {
                spacing: 6
                Item {
                    implicitWidth: Math.round(18 * root.textScale)
                    implicitHeight: implicitWidth
                    Icon {
                        anchors.centerIn: parent
                        visible: !root.section.creating
                        name: "check"
                        size: Math.round(18 * root.textScale)
                        color: Theme.onPrimary
                    }
                    SmallSpinner {
                        objectName: "voiceCreateProgress"
                        anchors.centerIn: parent
                        visible: root.section.creating
                        running: visible
                        width: Math.round(14 * root.textScale)
                        height: width
                        color: Theme.onPrimary
                    }
                }
                Label {
                    text: createButton.text
                    textFormat: Text.PlainText
                    font: createButton.font
                    color: Theme.onPrimary
                }
            }
            background: Rectangle {
                radius: 8
                color: createButton.down ? Qt.darker(Theme.primary, 1.15) : Theme.primary
            }
        }
    }
}
