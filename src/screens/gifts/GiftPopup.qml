import QtQuick
import QtQuick.Controls
import Wyrmlight.Controls

// One gift card over the screen: the emoji, "<sender> te ha enviado un
// regalo!" (or the line the layer gives) and the gift's name. It pops in
// over 1.5 s, and 4 s after it appeared, or on a tap on the dimmed
// backdrop or its close button, plays the same way backwards from wherever
// it is and then says complete().
// Without animation it appears and leaves at once.
Item {
    id: root
    objectName: "giftPopup"

    property string senderNick
    // What the card says; the layer gives the own card its own line.
    property string cardLine: senderNick + qsTr(" te ha enviado un regalo!")
    property string emoji
    property string giftName
    // False while reduced motion is asked for.
    property bool animated: true

    // Played out: the holder removes the card.
    signal complete()

    // The animation's position, 0 (gone) to 1 (fully shown).
    property real progress: 0
    readonly property bool dismissing: _dismissing
    readonly property real fadeValue: Math.min(1, progress / 0.3)
    readonly property real scaleValue: _scaleAt(_easeOut(progress))

    readonly property int appearMs: 1500
    readonly property int stayMs: 4000

    property bool _dismissing: false
    property bool _completed: false

    // The scale over the eased position: up to 1.3 in the first 40 %, back
    // to 1 in the next 20 %, then held.
    function _scaleAt(e) {
        if (e < 0.4)
            return 1.3 * e / 0.4
        if (e < 0.6)
            return 1.3 - 0.3 * (e - 0.4) / 0.2
        return 1
    }
    // The usual ease-out curve, a cubic Bézier through (0, 0), (0.58, 1).
    function _easeOut(t) {
        if (t <= 0)
            return 0
        if (t >= 1)
            return 1
        // Find the curve's parameter whose x is t (x is monotonic), then
        // its y.
        let lo = 0
        let hi = 1
        let u = t
        for (let i = 0; i < 24; ++i) {
            u = (lo + hi) / 2
            const x = 3 * (1 - u) * u * u * 0.58 + u * u * u
            if (x < t)
                lo = u
            else
                hi = u
        }
        return 3 * (1 - u) * u * u + u * u * u
    }

    function dismiss() {
        if (_completed)
            return
        _dismissing = true
        forward.stop()
        if (!animated || progress <= 0) {
            reverse.stop()
            progress = 0
            _finish()
            return
        }
        // A second dismissal starts the backward run again from here.
        reverse.stop()
        reverse.duration = Math.max(1, Math.round(progress * appearMs))
        reverse.start()
    }
    function _finish() {
        if (_completed)
            return
        _completed = true
        complete()
    }

    Accessible.role: Accessible.AlertMessage
    Accessible.name: cardLine

    NumberAnimation {
        id: forward
        target: root
        property: "progress"
        from: 0
        to: 1
        duration: root.appearMs
    }
    NumberAnimation {
        id: reverse
        target: root
        property: "progress"
        to: 0
        onFinished: root._finish()
    }
    Timer {
        objectName: "giftPopupStay"
        interval: root.stayMs
        running: true
        onTriggered: root.dismiss()
    }
    Component.onCompleted: {
        if (animated)
            forward.start()
        else
            progress = 1
    }

    // The dimmed backdrop; a tap on it dismisses.
    Rectangle {
        objectName: "giftPopupBackdrop"
        anchors.fill: parent
        color: "black"
        opacity: 0.4 * root.fadeValue
        MouseArea {
            anchors.fill: parent
            onClicked: root.dismiss()
        }
    }

    Item {
        id: card
        objectName: "giftPopupCard"
        anchors.centerIn: parent
        width: Math.max(0, Math.min(root.width - 32, Math.max(line.implicitWidth + 32, nameLabel.implicitWidth + 16, 120)))
        height: column.implicitHeight
        scale: root.scaleValue
        opacity: root.fadeValue

        Column {
            id: column
            width: parent.width
            spacing: 0
            EmojiImage {
                objectName: "giftPopupEmoji"
                emoji: root.emoji
                size: 80
                fallbackColor: "white"
                anchors.horizontalCenter: parent.horizontalCenter
            }
            Item { width: 1; height: 12 }
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(column.width, line.implicitWidth + 32)
                height: line.implicitHeight + 16
                radius: 12
                color: Qt.rgba(0, 0, 0, 0.7)
                Label {
                    id: line
                    objectName: "giftPopupLine"
                    anchors.fill: parent
                    anchors.margins: 8
                    anchors.leftMargin: 16
                    anchors.rightMargin: 16
                    text: root.cardLine
                    // What another client sent is shown as it is, never read
                    // as markup.
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 18
                    font.weight: Font.DemiBold
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                }
            }
            Item { width: 1; height: 6 }
            // A faint dark pill keeps the name readable over a light screen.
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(column.width, nameLabel.implicitWidth + 16)
                height: nameLabel.implicitHeight + 4
                radius: height / 2
                color: Qt.rgba(0, 0, 0, 0.35)
                Label {
                    id: nameLabel
                    objectName: "giftPopupName"
                    anchors.fill: parent
                    anchors.leftMargin: 8
                    anchors.rightMargin: 8
                    text: root.giftName
                    textFormat: Text.PlainText
                    color: Qt.rgba(1, 1, 1, 0.7)
                    font.pixelSize: 14
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                }
            }
        }

        // The close button at the card's top right corner.
        RoundButton {
            objectName: "giftPopupClose"
            x: card.width - width / 2 - 8
            y: -height / 2 + 8
            width: 28
            height: 28
            padding: 0
            text: qsTr("Cerrar")
            display: AbstractButton.IconOnly
            Accessible.name: qsTr("Cerrar")
            background: Rectangle { radius: 14; color: Qt.rgba(0, 0, 0, 0.5) }
            contentItem: Icon { name: "close"; size: 16; color: "white" }
            onClicked: root.dismiss()
        }
    }
}
