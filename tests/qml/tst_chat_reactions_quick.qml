import QtQuick
import QtQuick.Controls
import QtTest
import Wyrmlight.Chat

Item {
    id: top
    width: 900
    height: 700

    // Stands in for the chat screen's state: asks for the dialogs and
    // records the answers they hand back.
    QtObject {
        id: fakeState
        signal joinFailureDialogRequested(string channel, string title, string message, bool asksForKey)
        signal invitationDialogRequested(string inviter, string channel)
        signal callQuestionRequested(int questionId, string title, string message)
        property var answers: []
        function retryJoinWithKey(channel, key) {
            answers.push(["retry", channel, key])
            return key.trim() !== ""
        }
        function acceptInvitation(channel, key) { answers.push(["invitation", channel, key]) }
        function answerCallQuestion(questionId, accepted) { answers.push(["call", questionId, accepted]) }
    }

    ChatReactionDialogs {
        controller: fakeState
    }

    TestCase {
        name: "ChatReactionDialogs"
        when: windowShown

        function init() { fakeState.answers = [] }

        function cleanup() {
            for (const name of ["joinFailureDialog", "invitationDialog", "callQuestionDialog"]) {
                const dialog = item(name)
                if (dialog.visible)
                    dialog.close()
                tryVerify(() => !dialog.visible)
            }
        }

        // Like a person: two clicks on different controls are never one
        // double click.
        function click(target) {
            wait(Qt.styleHints.mouseDoubleClickInterval + 50)
            mouseClick(target)
        }

        function item(name) {
            const found = findChild(top, name)
            verify(found, "no item " + name)
            return found
        }

        function type(text) {
            for (const c of text)
                keyClick(c)
        }

        function openJoinFailure(numeric) {
            const wrongKey = numeric === "475"
            fakeState.joinFailureDialogRequested("#privada", wrongKey ? "Clave de canal incorrecta" : "Canal solo por invitación",
                                                 "No puedes entrar en #privada.", wrongKey)
            const dialog = item("joinFailureDialog")
            tryVerify(() => dialog.opened)
            return dialog
        }

        function test_wrongKeyRetriesWithTheTypedKey() {
            const dialog = openJoinFailure("475")
            compare(dialog.title, "Clave de canal incorrecta")
            const field = item("joinFailureKeyField")
            verify(field.visible)
            compare(field.placeholderText, "Introduce la clave para entrar")
            compare(field.echoMode, TextInput.Password)
            // The field has the focus at once.
            tryVerify(() => field.activeFocus)
            type("s3creta")
            click(item("joinFailureRetryButton"))
            tryVerify(() => !dialog.visible)
            compare(fakeState.answers, [["retry", "#privada", "s3creta"]])
        }

        function test_enterWithABlankKeyKeepsTheDialog() {
            const dialog = openJoinFailure("475")
            tryVerify(() => item("joinFailureKeyField").activeFocus)
            type("  ")
            keyClick(Qt.Key_Return)
            verify(dialog.opened)
            compare(fakeState.answers, [["retry", "#privada", "  "]])
            type("k1")
            keyClick(Qt.Key_Return)
            tryVerify(() => !dialog.visible)
            compare(fakeState.answers[1], ["retry", "#privada", "  k1"])
        }

        function test_otherRefusalsOnlyExplain() {
            const dialog = openJoinFailure("473")
            verify(!item("joinFailureKeyField").visible)
            verify(!item("joinFailureRetryButton").visible)
            click(item("joinFailureOkButton"))
            tryVerify(() => !dialog.visible)
            compare(fakeState.answers, [])
        }

        function test_invitationJoinsWithItsKey() {
            fakeState.invitationDialogRequested("bea", "#vip")
            const dialog = item("invitationDialog")
            tryVerify(() => dialog.opened)
            compare(item("invitationText").text, "bea te ha invitado a unirte a esta multisala")
            const field = item("invitationKeyField")
            compare(field.placeholderText, "Solo si es privada")
            compare(field.echoMode, TextInput.Password)
            click(field)
            type("clave")
            // The eye shows the key, and hides it again.
            click(item("invitationKeyFieldEye"))
            compare(field.echoMode, TextInput.Normal)
            click(item("invitationKeyFieldEye"))
            compare(field.echoMode, TextInput.Password)
            click(item("invitationJoinButton"))
            tryVerify(() => !dialog.visible)
            compare(fakeState.answers, [["invitation", "#vip", "clave"]])

            // Opened again, the field starts empty and hidden.
            fakeState.invitationDialogRequested("cid", "#otra")
            tryVerify(() => dialog.opened)
            compare(field.text, "")
            click(item("invitationJoinButton"))
            tryVerify(() => !dialog.visible)
            compare(fakeState.answers[1], ["invitation", "#otra", ""])
        }

        function test_notNowJoinsNothing() {
            fakeState.invitationDialogRequested("bea", "#vip")
            const dialog = item("invitationDialog")
            tryVerify(() => dialog.opened)
            click(item("invitationLaterButton"))
            tryVerify(() => !dialog.visible)
            compare(fakeState.answers, [])
        }

        function test_callQuestionIsAnsweredOnce() {
            const dialog = item("callQuestionDialog")
            fakeState.callQuestionRequested(7, "Videollamada entrante", "bea te invita a una videollamada")
            tryVerify(() => dialog.opened)
            compare(item("callQuestionText").text, "bea te invita a una videollamada")
            click(item("callQuestionAcceptButton"))
            tryVerify(() => !dialog.visible)
            compare(fakeState.answers, [["call", 7, true]])

            // Escape declines.
            fakeState.callQuestionRequested(8, "Audiollamada entrante", "bea te invita a una audiollamada")
            tryVerify(() => dialog.opened)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !dialog.visible)
            compare(fakeState.answers, [["call", 7, true], ["call", 8, false]])
        }
    }
}
