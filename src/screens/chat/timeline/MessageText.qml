import QtQuick
import QtQuick.Controls
import Wyrmlight

// One piece of a message's text: escaped StyledText (rich text only where
// a run has a background), its links opened through `linkActivated`.
//
// A list of rows cannot carry one selection across its delegates, so each
// piece is selectable on its own: a press-and-hold (or a drag from a held
// press) swaps the text for a read-only TextEdit over the same text, where
// the mouse selects; a right click offers "Copiar" (the selection, or the
// whole piece when nothing is selected). The editor is made only then, so
// rows that nobody selects stay plain Text items.
Item {
    id: root

    property string styled
    property bool rich: false
    property real pixelSize: 15
    property int weight: Font.Normal
    property real letterSpacing: 0
    // Line height as a multiple of the font size (1: the font's own).
    property real lineHeight: 1
    property color color: Theme.textPrimary
    property bool italic: false
    property int elide: Text.ElideNone
    property int maximumLineCount: 0
    // While true the text is a read-only editor with a selection.
    property bool selecting: false

    readonly property int textFormat: rich ? Text.RichText : Text.StyledText
    // The editor and the menu, once made.
    readonly property TextEdit editorItem: editor.item as TextEdit
    readonly property Menu menuItem: menuLoader.item as Menu
    readonly property Item textItem: selecting && editorItem ? editorItem : plain
    // The piece as a screen reader says it (no markup).
    property string accessibleText

    signal linkActivated(string link)

    implicitWidth: textItem.implicitWidth
    implicitHeight: textItem.implicitHeight

    // Turns selection on and selects the word at `point` (in this item).
    function startSelection(point) {
        selecting = true
        const edit = root.editorItem
        if (!edit)
            return
        edit.forceActiveFocus()
        const at = edit.positionAt(point.x, point.y)
        edit.cursorPosition = at
        edit.selectWord()
    }
    // The selection, or the whole piece without its markup.
    function copiedText() {
        selecting = true
        const edit = root.editorItem
        if (!edit)
            return ""
        const chosen = edit.selectedText.length > 0 ? edit.selectedText : edit.getText(0, edit.length)
        return chosen.replace(/[\u2028\u2029]/g, "\n")
    }
    function copy() {
        TextClipboard.setText(copiedText())
    }

    Text {
        id: plain
        objectName: "messageText"
        width: root.width
        visible: !root.selecting
        text: root.styled
        textFormat: root.textFormat
        wrapMode: Text.Wrap
        elide: root.elide
        maximumLineCount: root.maximumLineCount > 0 ? root.maximumLineCount : 2147483647
        font.pixelSize: root.pixelSize
        font.weight: root.weight
        font.letterSpacing: root.letterSpacing
        font.italic: root.italic
        // The font's own line is about this many times its size; a line
        // height asked as a multiple of the size is a share of that.
        readonly property real naturalLine: 1.36
        lineHeightMode: Text.ProportionalHeight
        lineHeight: Math.max(1, root.lineHeight / naturalLine)
        color: root.color
        onLinkActivated: link => root.linkActivated(link)
        Accessible.role: Accessible.StaticText
        Accessible.name: root.accessibleText

        HoverHandler {
            cursorShape: plain.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.IBeamCursor
        }
        TapHandler {
            acceptedButtons: Qt.LeftButton
            onLongPressed: root.startSelection(point.position)
        }
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: root.openMenu()
        }
    }

    Loader {
        id: editor
        active: root.selecting
        width: root.width
        sourceComponent: TextEdit {
            id: edit
            // The piece, through the loader's parent: a loaded item does
            // not reach the ids around it.
            readonly property MessageText host: parent ? parent.parent as MessageText : null
            objectName: "messageTextEditor"
            width: host ? host.width : 0
            text: host ? host.styled : ""
            // A TextEdit has no StyledText; the subset reads the same as
            // rich text (tags, entities and pictures alike).
            textFormat: TextEdit.RichText
            wrapMode: TextEdit.Wrap
            readOnly: true
            selectByMouse: true
            persistentSelection: true
            font.pixelSize: host ? host.pixelSize : 15
            font.weight: host ? host.weight : Font.Normal
            font.letterSpacing: host ? host.letterSpacing : 0
            font.italic: host ? host.italic : false
            color: host ? host.color : Theme.textPrimary
            selectionColor: Theme.primary
            selectedTextColor: Theme.onPrimary
            onLinkActivated: link => { if (edit.host) edit.host.linkActivated(link) }
            // Done selecting: back to a plain Text, unless the menu took
            // the focus for "Copiar".
            onActiveFocusChanged: if (!activeFocus && host && !host.menuOpen) host.selecting = false
            TapHandler {
                acceptedButtons: Qt.RightButton
                onTapped: if (edit.host) edit.host.openMenu()
            }
        }
    }


    // "Copiar", made the first time it is asked for (rows are many, menus few).
    function openMenu() {
        menuLoader.active = true
        if (menuItem)
            menuItem.popup()
    }
    readonly property bool menuOpen: menuItem !== null && menuItem.visible

    Loader {
        id: menuLoader
        active: false
        sourceComponent: Menu {
            id: menu
            // The piece, through the loader's parent: a loaded menu does
            // not reach the ids around it.
            readonly property MessageText host: parent ? parent.parent as MessageText : null
            objectName: "messageTextMenu"
            MenuItem {
                objectName: "messageTextCopy"
                text: qsTr("Copiar")
                onTriggered: if (menu.host) menu.host.copy()
            }
            onClosed: {
                const host = menu.host
                if (host && host.selecting && host.editorItem && !host.editorItem.activeFocus)
                    host.selecting = false
            }
        }
    }
}
