import QtQuick

// The cards of "Mensajes programados", holding what a card draws by: a
// delegate reaches it through its view, not through the ids around it.
ListView {
    property real textScale: 1

    // The delete button of the scheduled message `messageId` was clicked.
    signal cancelRequested(string messageId)
}
