import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight

// The chat screen, for now a plain one: the conversation on screen, its
// messages and a line to type into it. It joins the conversation just
// after its first frame.
Page {
    id: root
    objectName: "chatPlaceholder"
    padding: 0

    // A text to show once (the keyring could not keep the password).
    property string notice
    property bool _started: false

    ChatScreenState {
        id: chat
    }

    Connections {
        target: root.Window.window
        enabled: !root._started
        function onFrameSwapped() {
            if (root._started)
                return
            root._started = true
            chat.start()
        }
    }
    Component.onCompleted: if (root.Window.window) root.Window.window.update()

    function sendTyped() {
        if (chat.send(input.text))
            input.clear()
    }

    background: Rectangle {
        color: Theme.background
        Behavior on color { ColorAnimation { duration: Theme.transitionDuration } }
    }

    header: ToolBar {
        implicitHeight: 56
        background: Rectangle {
            color: Theme.primary
            Behavior on color { ColorAnimation { duration: Theme.transitionDuration } }
        }
        Label {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            text: chat.conversation !== "" ? chat.conversation : qsTr("Sin conversación")
            color: Theme.contrastOn(Theme.primary)
            font.pixelSize: 20
            font.bold: true
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            Accessible.role: Accessible.Heading
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            visible: root.notice !== ""
            Layout.fillWidth: true
            Layout.margins: 12
            implicitHeight: noticeLabel.implicitHeight + 20
            radius: 8
            color: Qt.rgba(Theme.error.r, Theme.error.g, Theme.error.b, 0.15)
            border.width: 1
            border.color: Theme.error
            Label {
                id: noticeLabel
                anchors.fill: parent
                anchors.margins: 10
                text: root.notice
                wrapMode: Text.Wrap
            }
        }

        ListView {
            id: messages
            objectName: "chatPlaceholderMessages"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: chat.messages
            spacing: 2
            reuseItems: true
            topMargin: 8
            bottomMargin: 8
            Accessible.role: Accessible.List
            Accessible.name: qsTr("Mensajes")
            ScrollBar.vertical: ScrollBar {}
            // New lines keep the view at the bottom.
            onCountChanged: positionViewAtEnd()

            delegate: Label {
                required property string displayText
                required property bool isSystem
                width: ListView.view.width
                leftPadding: 16
                rightPadding: 16
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 14
                color: isSystem ? Theme.textSecondary : Theme.textPrimary
                text: displayText
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: inputRow.implicitHeight + 20
            color: Theme.surface
            Behavior on color { ColorAnimation { duration: Theme.transitionDuration } }

            RowLayout {
                id: inputRow
                anchors.fill: parent
                anchors.margins: 10
                spacing: 8
                WebTextInput {
                    id: input
                    objectName: "chatPlaceholderInput"
                    Layout.fillWidth: true
                    placeholderText: qsTr("Escribe un mensaje...")
                    implicitHeight: 44
                    leftPadding: 12
                    font.pixelSize: 15
                    color: Theme.textPrimary
                    placeholderTextColor: Theme.textSecondary
                    selectionColor: Theme.primary
                    selectedTextColor: Theme.onPrimary
                    focus: true
                    onAccepted: root.sendTyped()
                    background: Rectangle {
                        radius: 10
                        color: Theme.background
                        border.width: input.activeFocus ? 2 : 1
                        border.color: input.activeFocus ? Theme.primary : Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.5)
                    }
                }
                IconButton {
                    objectName: "chatPlaceholderSend"
                    text: qsTr("Enviar")
                    iconName: "send"
                    iconColor: Theme.primary
                    onClicked: root.sendTyped()
                }
            }
        }
    }
}
