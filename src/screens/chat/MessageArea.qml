import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight

// The conversation's messages, newest at the bottom.
ListView {
    id: messageList
    // The screen's state and its text scale.
    required property ChatScreenState chat
    property real textScale: 1

    objectName: "chatMessageList"
    clip: true
    model: chat.messages
    spacing: 2
    reuseItems: true
    topMargin: 8
    bottomMargin: 8
    boundsBehavior: Flickable.StopAtBounds
    Accessible.role: Accessible.List
    Accessible.name: qsTr("Mensajes")
    ScrollBar.vertical: ScrollBar {}

    // Away from the newest line by more than 24 px.
    readonly property bool awayFromEnd: contentHeight > height
                                        && contentY + height - bottomMargin < contentHeight + originY - 24
    onAwayFromEndChanged: chat.scrolledAwayFromBottom = awayFromEnd
    // New lines keep the view at the newest one unless the
    // reader has scrolled up.
    onCountChanged: if (!awayFromEnd) positionViewAtEnd()
    onHeightChanged: if (!awayFromEnd) positionViewAtEnd()

    delegate: Label {
        required property string styledText
        required property string displayText
        required property var model
        width: ListView.view.width
        leftPadding: 16
        rightPadding: 16
        // IRC colours and styles; the network's text is
        // escaped by the model, never read as markup.
        textFormat: Text.StyledText
        wrapMode: Text.Wrap
        font.pixelSize: 15 * textScale * chat.fontSizeFactor
        color: model.isSystem === true ? Theme.textSecondary : Theme.textPrimary
        text: styledText
        Accessible.role: Accessible.StaticText
        Accessible.name: displayText
    }
}
