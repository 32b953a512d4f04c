import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// The frame the NAMES, LIST and WHO windows share: a blue icon and the
// title, one dense row per answer entry (or a text saying there is none),
// and "Cerrar". A window shows one answer and never changes.
Dialog {
    id: root

    property real textScale: 1
    property string iconName: "people"
    property string emptyText
    // The rows: a results model, filled before the window opens.
    property alias model: list.model
    property alias delegate: list.delegate
    // What a screen reader calls the rows.
    property string listName
    readonly property int count: list.count

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 440, 440)
    modal: true
    padding: 12
    topPadding: 8
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    background: Rectangle { radius: 16; color: Theme.surface }
    header: Item {
        implicitHeight: headerRow.implicitHeight + 20
        RowLayout {
            id: headerRow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 20
            anchors.rightMargin: 20
            spacing: 10
            Icon {
                name: root.iconName
                size: 24 * root.textScale
                color: Theme.readable("#2196F3")
            }
            Label {
                objectName: "resultWindowTitle"
                Layout.fillWidth: true
                text: root.title
                textFormat: Text.PlainText
                font.bold: true
                font.pixelSize: 18 * root.textScale
                color: Theme.textPrimary
                elide: Text.ElideRight
            }
        }
    }

    ColumnLayout {
        width: parent.width
        spacing: 0

        Label {
            objectName: "resultWindowEmpty"
            visible: list.count === 0
            Layout.fillWidth: true
            Layout.topMargin: 16
            Layout.bottomMargin: 16
            horizontalAlignment: Text.AlignHCenter
            text: root.emptyText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 14 * root.textScale
            color: Theme.textSecondary
        }

        ListView {
            id: list
            objectName: "resultWindowRows"
            visible: count > 0
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight,
                                             root.parent ? Math.max(120, root.parent.height - 240) : 400)
            clip: true
            reuseItems: true
            boundsBehavior: Flickable.StopAtBounds
            Accessible.role: Accessible.List
            Accessible.name: root.listName
            // Always shown while the rows do not all fit, so that a long
            // list is seen to go on.
            ScrollBar.vertical: ScrollBar {
                policy: list.contentHeight > list.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
            }
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        background: null
        padding: 12
        DialogTextButton {
            objectName: "resultWindowClose"
            text: qsTr("Cerrar")
            textScale: root.textScale
            onClicked: root.close()
        }
    }
}
