import QtQuick
import Wyrmlight.Chat

// The dialogs the chat screen opens on the engine's events: a refused JOIN,
// an invitation to a multi-room and the question about a call invitation.
Item {
    id: root

    // The chat screen's state.
    required property var controller
    // Multiplies every text size.
    property real textScale: 1

    JoinFailureDialog {
        id: joinFailure
        controller: root.controller
        textScale: root.textScale
    }
    InvitationDialog {
        id: invitation
        controller: root.controller
        textScale: root.textScale
    }
    CallQuestionDialog {
        id: callQuestion
        controller: root.controller
        textScale: root.textScale
    }

    Connections {
        target: root.controller
        function onJoinFailureDialogRequested(channel, title, message, asksForKey) {
            joinFailure.show(channel, title, message, asksForKey)
        }
        function onInvitationDialogRequested(inviter, channel) {
            invitation.show(inviter, channel)
        }
        function onCallQuestionRequested(questionId, title, message) {
            callQuestion.show(questionId, title, message)
        }
    }
}
