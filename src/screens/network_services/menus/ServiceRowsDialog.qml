import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight

// A titled list of service rows (an icon and a title each) that a tap
// outside closes. A row closes the dialog first; its action runs once the
// dialog has gone (ServicesMenuState decides and acts).
Dialog {
    id: root

    property bool advanced: false
    property real textScale: 1
    // The start of each row's objectName; the row's action key follows.
    property string rowPrefix
    readonly property ServicesMenuState menuState: menu

    signal snackBarRequested(string text, int durationMs, string icon, string color)

    function openMenu() {
        open()
        return true
    }

    ServicesMenuState {
        id: menu
        advanced: root.advanced
        onCloseRequested: root.close()
        onSnackBarRequested: (text, durationMs, icon, color) => root.snackBarRequested(text, durationMs, icon, color)
    }

    title: menu.title
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 360, 360)
    modal: true
    padding: 0
    topPadding: 12
    bottomPadding: 12
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: menu.closed()

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    background: Rectangle { radius: 16; color: Theme.surface }
    header: Label {
        text: root.title
        textFormat: Text.PlainText
        color: Theme.textPrimary
        font.pixelSize: 20 * root.textScale
        font.bold: true
        padding: 24
        bottomPadding: 0
        elide: Text.ElideRight
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    // A plain child, not the contentItem, which would be set before the
    // rows exist.
    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0
        Accessible.role: Accessible.List
        Accessible.name: root.title
        Repeater {
            model: menu.rows
            delegate: ServiceMenuRow {
                Layout.fillWidth: true
            }
            // A repeated row sees nothing outside itself: what it needs is
            // tied to it as it is made.
            onItemAdded: (index, item) => {
                item.namePrefix = Qt.binding(() => root.rowPrefix)
                item.textScale = Qt.binding(() => root.textScale)
                item.chosen.connect(menu.choose)
            }
        }
    }
}
