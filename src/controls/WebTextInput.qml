import QtQuick
import QtQuick.Controls
import Wyrmlight

// One-line text field that also pastes with Shift+Insert. The shortcut is
// handled before the field's own key bindings see it, so the clipboard is
// pasted exactly once.
TextField {
    id: root

    // Hides the text behind dots.
    property bool obscureText: false

    echoMode: obscureText ? TextInput.Password : TextInput.Normal
    passwordCharacter: "\u2022"
    selectByMouse: true

    Keys.onPressed: (event) => {
        event.accepted = PasteShortcut.handlePasteKey(event, root, root.activeFocus)
    }
}
