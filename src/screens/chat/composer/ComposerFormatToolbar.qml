import QtQuick
import QtQuick.Controls
import Wyrmlight
import Wyrmlight.Controls

// The format toolbar row above the composer's field: bold, italic,
// underline, strikethrough, the colour, reverse, monospace and "Limpiar
// formato". ComposerFormats keeps the toggles; this only draws them.
Row {
    id: root
    objectName: "composerFormatToolbar"

    required property ComposerFormats formats
    // The field's selection, for "Limpiar formato" to keep the caret.
    property int selectionStart: -1
    property int selectionEnd: -1

    spacing: 2

    // One button of the row: a 30 × 26 rounded box, filled with the primary
    // colour while its format is on.
    component FormatButton: ToolButton {
        id: button
        property bool active: false
        property string label
        property color labelColor: Theme.textPrimary
        // The label's font: 13 px unless a button changes it.
        property font labelFont
        labelFont.pixelSize: 13

        implicitWidth: 30
        implicitHeight: 26
        padding: 0
        // A click leaves the focus (and the selection) in the field.
        focusPolicy: Qt.TabFocus
        Accessible.name: text
        ToolTip.visible: hovered && Window.window !== null
        ToolTip.text: text
        ToolTip.delay: 500
        contentItem: Text {
            text: button.label
            color: button.labelColor
            font: button.labelFont
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            radius: 6
            color: button.active ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.55)
                                 : Qt.rgba(Theme.background.r, Theme.background.g, Theme.background.b, 0.4)
            border.width: button.visualFocus ? 2 : 0
            border.color: Theme.focusColor
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: button.down ? Theme.focusColor : (button.hovered ? Theme.hoverColor : "transparent")
            }
        }
    }

    // A toggle of one format code.
    component ToggleButton: FormatButton {
        id: toggle
        required property ComposerFormats formats
        property int code
        active: toggle.formats.activeFormats.indexOf(String.fromCharCode(toggle.code)) >= 0
        onClicked: toggle.formats.toggleActiveFormat(toggle.code)
    }

    ToggleButton {
        formats: root.formats
        objectName: "formatBold"
        text: qsTr("Negrita (Ctrl+B)")
        label: "B"
        code: root.formats.boldCode
        labelFont.weight: Font.Black
    }
    ToggleButton {
        formats: root.formats
        objectName: "formatItalic"
        text: qsTr("Cursiva (Ctrl+I)")
        label: "I"
        code: root.formats.italicCode
        labelFont.italic: true
    }
    ToggleButton {
        formats: root.formats
        objectName: "formatUnderline"
        text: qsTr("Subrayado (Ctrl+U)")
        label: "U"
        code: root.formats.underlineCode
        labelFont.underline: true
    }
    ToggleButton {
        formats: root.formats
        objectName: "formatStrikethrough"
        text: qsTr("Tachado (Ctrl+S)")
        label: "S"
        code: root.formats.strikethroughCode
        labelFont.strikeout: true
    }
    FormatButton {
        objectName: "formatColor"
        text: qsTr("Color (Ctrl+K)")
        active: root.formats.activeColorCode !== ""
        contentItem: Item {
            Icon {
                anchors.centerIn: parent
                name: "palette"
                size: 16
                color: root.formats.activeColorCode !== "" ? root.formats.activeMircColor : Theme.primaryText
            }
        }
        onClicked: root.formats.openFormatColorPicker()
    }
    ToggleButton {
        formats: root.formats
        objectName: "formatReverse"
        text: qsTr("Invertir (Ctrl+R)")
        label: "R"
        code: root.formats.reverseCode
        labelFont.bold: true
    }
    ToggleButton {
        formats: root.formats
        objectName: "formatMonospace"
        text: qsTr("Monospace (Ctrl+M)")
        label: "M"
        code: root.formats.monospaceCode
        labelFont.bold: true
        labelFont.family: "monospace"
    }
    FormatButton {
        objectName: "formatClear"
        text: qsTr("Limpiar formato")
        contentItem: Item {
            Icon {
                anchors.centerIn: parent
                name: "format_clear"
                size: 16
                color: Theme.errorText
            }
        }
        onClicked: root.formats.removeFormatting(root.selectionStart, root.selectionEnd)
    }
}
