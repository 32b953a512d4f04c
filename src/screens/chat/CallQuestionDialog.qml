import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// Whether to accept a call someone invited the user to. Closing it in any
// other way declines.
ReactionDialogFrame {
    id: root
    objectName: "callQuestionDialog"

    // The chat screen's state: it gets the answer.
    property var controller
    property int questionId: -1
    property string message
    property bool _answered: false

    function show(questionId, title, message) {
        root.questionId = questionId
        root.title = title
        root.message = message
        root._answered = false
        open()
    }

    function answer(accepted) {
        _answered = true
        close()
        controller.answerCallQuestion(questionId, accepted)
    }

    onClosed: if (!_answered) { _answered = true; controller.answerCallQuestion(questionId, false) }

    ColumnLayout {
        anchors.fill: parent
        spacing: 14

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Icon {
                name: "videocam"
                size: 28 * root.textScale
                color: Theme.primaryText
                Layout.alignment: Qt.AlignTop
            }
            Label {
                objectName: "callQuestionText"
                Layout.fillWidth: true
                text: root.message
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 15 * root.textScale
                color: Theme.textPrimary
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Item { Layout.fillWidth: true }
            DialogTextButton {
                objectName: "callQuestionDeclineButton"
                text: qsTr("Rechazar")
                textScale: root.textScale
                onClicked: root.answer(false)
            }
            DialogTextButton {
                objectName: "callQuestionAcceptButton"
                text: qsTr("Aceptar")
                textScale: root.textScale
                filledColor: Theme.primary
                textColor: Theme.onPrimary
                onClicked: root.answer(true)
            }
        }
    }
}
