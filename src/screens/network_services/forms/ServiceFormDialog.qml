import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// The frame of a service form: a head (an emoji, a title and a subtitle),
// the fields, which scroll when the window is short, and "Cancelar" beside
// the submit button. While `submitting` both buttons are off and the submit
// button shows a small spinner in place of its text. A tap outside, Escape
// and "Cancelar" close it.
Dialog {
    id: root

    property string emoji
    property string heading
    property string subheading
    property string submitText
    property bool submitting: false
    property real maxWidth: 500
    property real maxHeight: 100000
    property real textScale: 1
    // The fields, top to bottom.
    default property alias fields: body.data

    signal submitRequested()

    title: heading
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : maxWidth, maxWidth)
    height: Math.min(implicitHeight, parent ? parent.height - 32 : maxHeight, maxHeight)
    modal: true
    padding: 24
    topPadding: 16
    bottomPadding: 8
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    background: Rectangle { radius: 16; color: Theme.surface }

    header: RowLayout {
        spacing: 12
        EmojiImage {
            emoji: root.emoji
            size: 32
            Layout.leftMargin: 24
            Layout.topMargin: 24
            Layout.alignment: Qt.AlignTop
            Accessible.ignored: true
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.rightMargin: 24
            Layout.topMargin: 24
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: root.heading
                textFormat: Text.PlainText
                font.pixelSize: 20 * root.textScale
                font.bold: true
                color: Theme.textPrimary
                wrapMode: Text.Wrap
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Label {
                Layout.fillWidth: true
                text: root.subheading
                textFormat: Text.PlainText
                font.pixelSize: 13 * root.textScale
                color: Theme.textSecondary
                wrapMode: Text.Wrap
            }
        }
    }

    // A plain child, not the contentItem: the fields' ids would make that
    // deferred assignment immediate.
    Flickable {
        objectName: root.objectName + "Scroll"
        anchors.fill: parent
        implicitWidth: body.implicitWidth
        implicitHeight: body.implicitHeight
        contentHeight: body.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { }
        ColumnLayout {
            id: body
            width: parent.width
            spacing: 16
        }
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        DialogTextButton {
            objectName: root.objectName + "Cancel"
            text: qsTr("Cancelar")
            textColor: Theme.textSecondary
            textScale: root.textScale
            enabled: !root.submitting
            Layout.bottomMargin: 20
            onClicked: root.close()
        }
        DialogTextButton {
            id: submit
            objectName: root.objectName + "Submit"
            text: root.submitText
            textColor: Theme.onPrimary
            filledColor: Theme.primary
            textScale: root.textScale
            enabled: !root.submitting
            Layout.rightMargin: 24
            Layout.bottomMargin: 20
            // The text keeps the button's width while the spinner shows.
            contentItem: Label {
                text: submit.text
                font: submit.font
                color: root.submitting ? "transparent" : Theme.onPrimary
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                SmallSpinner {
                    anchors.centerIn: parent
                    visible: root.submitting
                    running: root.submitting
                    color: Theme.onPrimary
                    implicitWidth: 18
                    implicitHeight: 18
                    lineWidth: 2
                }
            }
            onClicked: root.submitRequested()
        }
    }
}
