import QtQuick
import Wyrmlight

// A /me line: "✨", then the nick in bold and the action text, italic.
Row {
    id: line
    objectName: "actionLine"

    property rowAction action
    property real textScale: 1
    property string accessibleText

    // A link in the line.
    signal linkActivated(string link)

    width: parent ? parent.width : 0
    spacing: 8
    Text {
        text: line.action.icon
        textFormat: Text.PlainText
        font.pixelSize: 18 * line.textScale
    }
    MessageText {
        objectName: "actionText"
        width: parent.width - x
        styled: line.action.styled
        pixelSize: 14 * line.textScale
        italic: true
        color: line.action.color
        accessibleText: line.accessibleText
        onLinkActivated: link => line.linkActivated(link)
    }
}
