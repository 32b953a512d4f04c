import QtQuick
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// One line of a service form: its label above, an icon in front of the
// text, an explanatory line or the rule it failed under it. A masked field
// has an eye button behind the text that flips the masking.
ColumnLayout {
    id: root

    property string label
    property string hint
    property string iconName
    // The explanatory line under the field; the error takes its place.
    property string helper
    property string error
    property bool readOnly: false
    property bool masked: false
    property int inputMethodHints: Qt.ImhNone
    property real textScale: 1
    // What is typed.
    readonly property alias text: line.text
    // The masking of a masked field (true at opening).
    property bool hidden: true

    signal accepted()

    function setText(value) { line.text = value }
    function clear() {
        line.text = ""
        root.hidden = true
    }
    function focusEditor() { line.forceActiveFocus() }

    spacing: 4

    ServiceFieldLabel {
        text: root.label
        error: root.error !== ""
        focused: line.activeFocus
        textScale: root.textScale
    }

    WebTextInput {
        id: line
        objectName: root.objectName + "Input"
        Layout.fillWidth: true
        implicitHeight: 44
        leftPadding: 40
        rightPadding: root.masked ? 44 : 12
        readOnly: root.readOnly
        obscureText: root.masked && root.hidden
        placeholderText: root.hint
        inputMethodHints: root.masked ? (root.inputMethodHints | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText)
                                      : root.inputMethodHints
        font.pixelSize: 14 * root.textScale
        color: root.readOnly ? Theme.textSecondary : Theme.textPrimary
        placeholderTextColor: Theme.textSecondary
        selectionColor: Theme.primary
        selectedTextColor: Theme.onPrimary
        background: Rectangle {
            radius: 8
            color: Theme.background
            border.width: line.activeFocus ? 2 : 1
            border.color: root.error !== "" ? Theme.error
                        : (line.activeFocus ? Theme.primary
                                            : Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.5))
        }
        Accessible.name: root.label
        Accessible.description: root.error !== "" ? root.error : root.helper
        onAccepted: root.accepted()

        Icon {
            name: root.iconName
            size: 20
            color: line.activeFocus ? Theme.primaryText : Theme.textSecondary
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
        }
        IconButton {
            objectName: root.objectName + "Eye"
            visible: root.masked
            text: root.hidden ? qsTr("Mostrar contraseña") : qsTr("Ocultar contraseña")
            iconName: root.hidden ? "visibility" : "visibility_off"
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            onClicked: root.hidden = !root.hidden
        }
    }

    ServiceFieldMessage {
        objectName: root.objectName + "Message"
        error: root.error
        helper: root.helper
        textScale: root.textScale
    }
}
