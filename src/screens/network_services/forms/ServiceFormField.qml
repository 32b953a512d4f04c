import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight

// One field of the service forms: its label above, an icon in front of the
// text, an explanatory line or the rule it failed under it. One line, or
// with `maxLines` above 1 a field that grows up to that many lines and
// scrolls beyond. A masked field has an eye button behind the text that
// flips the masking.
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
    property int maxLines: 1
    property int inputMethodHints: Qt.ImhNone
    property real textScale: 1
    // What is typed (kept in step with the editor).
    property string text
    // The masking of a masked field (true at opening).
    property bool hidden: true

    readonly property Item editor: editorLoader.item
    readonly property bool _focused: editor ? editor.editing : false
    readonly property color _frame: root.error !== "" ? Theme.error
                                  : (_focused ? Theme.primary
                                              : Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.5))
    readonly property real _fontSize: 14 * root.textScale

    signal accepted()

    function setText(value) {
        if (root.editor)
            root.editor.text = value
        root.text = value
    }
    function clear() {
        setText("")
        root.hidden = true
    }
    function focusEditor() {
        if (root.editor)
            root.editor.takeFocus()
    }

    spacing: 4

    Label {
        Layout.fillWidth: true
        text: root.label
        textFormat: Text.PlainText
        font.pixelSize: 12 * root.textScale
        font.weight: Font.Medium
        color: root.error !== "" ? Theme.error : (root._focused ? Theme.primary : Theme.textSecondary)
        wrapMode: Text.Wrap
    }

    Loader {
        id: editorLoader
        Layout.fillWidth: true
        sourceComponent: root.maxLines > 1 ? areaEditor : lineEditor
    }

    Label {
        objectName: root.objectName + "Message"
        Layout.fillWidth: true
        visible: text !== ""
        text: root.error !== "" ? root.error : root.helper
        textFormat: Text.PlainText
        font.pixelSize: 12 * root.textScale
        color: root.error !== "" ? (Theme.isDark ? Qt.lighter(Theme.error, 1.35) : Theme.error) : Theme.textSecondary
        wrapMode: Text.Wrap
        Accessible.role: root.error !== "" ? Accessible.AlertMessage : Accessible.StaticText
        Accessible.name: text
    }

    Component {
        id: lineEditor
        WebTextInput {
            id: line
            objectName: root.objectName + "Input"
            readonly property bool editing: activeFocus
            function takeFocus() { forceActiveFocus() }
            implicitHeight: 44
            leftPadding: 40
            rightPadding: root.masked ? 44 : 12
            readOnly: root.readOnly
            obscureText: root.masked && root.hidden
            placeholderText: root.hint
            inputMethodHints: root.masked ? (root.inputMethodHints | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText)
                                          : root.inputMethodHints
            font.pixelSize: root._fontSize
            color: root.readOnly ? Theme.textSecondary : Theme.textPrimary
            placeholderTextColor: Theme.textSecondary
            selectionColor: Theme.primary
            selectedTextColor: Theme.onPrimary
            background: Rectangle {
                radius: 8
                color: Theme.background
                border.width: line.activeFocus ? 2 : 1
                border.color: root._frame
            }
            Accessible.name: root.label
            Accessible.description: root.error !== "" ? root.error : root.helper
            onTextChanged: root.text = text
            onAccepted: root.accepted()

            Icon {
                name: root.iconName
                size: 20
                color: line.activeFocus ? Theme.primary : Theme.textSecondary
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
    }

    Component {
        id: areaEditor
        // Grows with the text up to maxLines, then scrolls.
        ScrollView {
            property alias text: area.text
            readonly property bool editing: area.activeFocus
            function takeFocus() { area.forceActiveFocus() }
            implicitWidth: 200
            implicitHeight: Math.min(area.implicitHeight,
                                     root.maxLines * area.font.pixelSize * 1.4 + area.topPadding + area.bottomPadding)
            contentWidth: availableWidth
            TextArea {
                id: area
                objectName: root.objectName + "Input"
                leftPadding: 40
                rightPadding: 12
                topPadding: 12
                bottomPadding: 12
                wrapMode: TextEdit.Wrap
                readOnly: root.readOnly
                placeholderText: root.hint
                font.pixelSize: root._fontSize
                color: Theme.textPrimary
                placeholderTextColor: Theme.textSecondary
                selectionColor: Theme.primary
                selectedTextColor: Theme.onPrimary
                selectByMouse: true
                background: Rectangle {
                    radius: 8
                    color: Theme.background
                    border.width: area.activeFocus ? 2 : 1
                    border.color: root._frame
                }
                Accessible.name: root.label
                Accessible.description: root.error !== "" ? root.error : root.helper
                onTextChanged: root.text = text

                Icon {
                    name: root.iconName
                    size: 20
                    color: area.activeFocus ? Theme.primary : Theme.textSecondary
                    x: 12
                    y: 12
                }
            }
        }
    }
}
