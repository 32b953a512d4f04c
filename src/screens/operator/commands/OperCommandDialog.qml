pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// One operator command dialog, built from the command table: its title, a
// warning where the command has one, its fields and its confirm button.
// Every decision is the state's; a press that sent nothing keeps the
// dialog open with what was typed and, when there is something to say,
// says it in red.
Dialog {
    id: root
    objectName: "operCommandDialog"

    property real textScale: 1
    readonly property OperCommandDialogState dialogState: dialogs

    signal snackBarRequested(string text, int durationMs, string icon, string color)
    // The command's results window.
    signal resultsRequested(string title)

    function openFor(id) {
        if (!dialogs.open(id))
            return false
        root.open()
        return true
    }

    title: dialogs.title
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
        objectName: "operCommandTitle"
        text: root.title
        textFormat: Text.PlainText
        color: dialogs.titleColor.a > 0 ? dialogs.titleColor : Theme.textPrimary
        font.pixelSize: 20 * root.textScale
        font.bold: true
        padding: 24
        bottomPadding: 0
        wrapMode: Text.Wrap
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    OperCommandDialogState {
        id: dialogs
        onCloseRequested: root.close()
        onSnackBarRequested: (text, durationMs, icon, color) => root.snackBarRequested(text, durationMs, icon, color)
        onResultsRequested: (title) => root.resultsRequested(title)
    }

    ColumnLayout {
        width: parent.width
        spacing: 16
        Label {
            objectName: "operCommandNote"
            visible: text !== ""
            text: dialogs.note
            textFormat: Text.PlainText
            color: Theme.textPrimary
            font.pixelSize: 14 * root.textScale
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Repeater {
            id: fieldRepeater
            model: dialogs.fields
            delegate: ColumnLayout {
                id: fieldItem
                required property var modelData
                required property int index
                readonly property bool several: modelData.multiLine
                readonly property Item input: several ? area : line

                objectName: "operCommandField" + index
                spacing: 4
                Layout.fillWidth: true

                function focusInput() { fieldItem.input.forceActiveFocus() }

                Label {
                    text: fieldItem.modelData.label
                    textFormat: Text.PlainText
                    color: fieldItem.input.activeFocus ? Theme.primaryText : Theme.textSecondary
                    font.pixelSize: 12 * root.textScale
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                }
                WebTextInput {
                    id: line
                    objectName: "operCommandInput" + fieldItem.index
                    visible: !fieldItem.several
                    Layout.fillWidth: true
                    text: dialogs.values[fieldItem.index] ?? ""
                    obscureText: fieldItem.modelData.hidden
                    placeholderText: fieldItem.modelData.hint
                    inputMethodHints: fieldItem.modelData.numeric ? Qt.ImhPreferNumbers
                                                                  : (Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase)
                    font.pixelSize: 14 * root.textScale
                    color: Theme.textPrimary
                    placeholderTextColor: Theme.textSecondary
                    background: Rectangle {
                        radius: 8
                        color: Theme.background
                        border.width: line.activeFocus ? 2 : 1
                        border.color: Theme.primary
                    }
                    Accessible.name: fieldItem.modelData.label
                    onTextChanged: if (!fieldItem.several) dialogs.setValue(fieldItem.index, text)
                    onAccepted: dialogs.confirm()
                }
                ScrollView {
                    visible: fieldItem.several
                    Layout.fillWidth: true
                    // The text wraps at the field's width: no sideways scroll.
                    Layout.preferredWidth: 0
                    contentWidth: availableWidth
                    // Up to three lines show; more scroll.
                    Layout.preferredHeight: Math.min(area.implicitHeight,
                                                     3 * area.font.pixelSize * 1.4 + area.topPadding + area.bottomPadding)
                    TextArea {
                        id: area
                        objectName: "operCommandArea" + fieldItem.index
                        text: dialogs.values[fieldItem.index] ?? ""
                        placeholderText: fieldItem.modelData.hint
                        wrapMode: TextEdit.Wrap
                        font.pixelSize: 14 * root.textScale
                        color: Theme.textPrimary
                        placeholderTextColor: Theme.textSecondary
                        selectByMouse: true
                        background: Rectangle {
                            radius: 8
                            color: Theme.background
                            border.width: area.activeFocus ? 2 : 1
                            border.color: Theme.primary
                        }
                        Accessible.name: fieldItem.modelData.label
                        onTextChanged: if (fieldItem.several) dialogs.setValue(fieldItem.index, text)
                    }
                }
            }
        }
        Label {
            objectName: "operCommandError"
            visible: text !== ""
            text: dialogs.error
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.errorText
            font.pixelSize: 13 * root.textScale
            Layout.fillWidth: true
        }
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        DialogTextButton {
            objectName: "operCommandCancel"
            text: qsTr("Cancelar")
            textColor: Theme.textSecondary
            textScale: root.textScale
            Layout.bottomMargin: 20
            onClicked: root.close()
        }
        DialogTextButton {
            objectName: "operCommandConfirm"
            text: dialogs.confirmText
            textColor: dialogs.confirmColor
            font.bold: true
            textScale: root.textScale
            Layout.rightMargin: 24
            Layout.bottomMargin: 20
            onClicked: dialogs.confirm()
        }
    }

    onOpened: {
        const first = fieldRepeater.itemAt(0)
        if (first)
            first.focusInput()
    }
    // Escape, a tap outside and "Cancelar" end the state's dialog too.
    onClosed: dialogs.close()
}
