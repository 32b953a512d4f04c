import QtQuick
import Wyrmlight

// The dialogs on one message (labels, edit, temporary) and the chat style
// sheet; each opens itself when its state asks.
Item {
    id: root

    property MessageActionDialogs dialogs
    property real textScale: 1

    MessageTagsDialog {
        dialogState: root.dialogs ? root.dialogs.tags : null
        textScale: root.textScale
    }
    EditMessageDialog {
        dialogState: root.dialogs ? root.dialogs.edit : null
        textScale: root.textScale
    }
    TemporaryMessageDialog {
        dialogState: root.dialogs ? root.dialogs.temporary : null
        textScale: root.textScale
    }
    ChatStyleSheet {
        sheet: root.dialogs ? root.dialogs.chatStyle : null
        textScale: root.textScale
    }
}
