import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// The login's channel field: typed directly (a click puts the caret in it),
// or picked from the network's channel directory in "Canales disponibles"
// (the arrow shown while there is a directory), where Enter also takes a
// name the directory does not list.
ColumnLayout {
    id: root
    objectName: "loginChannelSelector"
    spacing: 4

    // The directory offered.
    property ChannelDirectoryModel channels: null
    property alias text: field.text
    readonly property alias field: field
    // "Canales disponibles", made the first time it opens.
    readonly property Dialog dialog: dialogLoader.item as Dialog
    // The dialog closes after a choice (rather than Escape or a tap outside).
    property bool _chose: false

    // The user typed into the field or chose a channel.
    signal textEdited(string text)
    // Load the directory again.
    signal refreshRequested()

    function openDialog() {
        if (!channels || channels.count === 0)
            refreshRequested()
        dialogLoader.active = true
        dialog.open()
    }

    // Sets the field as if typed, caret at the end, and leaves it unfocused.
    function choose(name) {
        field.text = name
        field.deselect()
        field.cursorPosition = field.text.length
        root.textEdited(field.text)
        root._chose = true
        dialog.close()
        field.focus = false
    }

    Label {
        text: qsTr("Canal")
        font.pixelSize: 13
        color: Theme.textSecondary
    }

    LoginField {
        id: field
        objectName: "loginChannelField"
        Layout.fillWidth: true
        leadingIcon: "tag"
        placeholderText: qsTr("Escribe o selecciona un canal")
        Accessible.name: qsTr("Canal")
        trailingWidth: arrow.visible ? arrow.width : 0
        onTextEdited: root.textEdited(text)

        IconButton {
            id: arrow
            objectName: "loginChannelArrow"
            visible: root.channels !== null && root.channels.count > 0
            text: qsTr("Ver canales")
            iconName: "arrow_drop_down"
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            onClicked: {
                field.forceActiveFocus()
                root.openDialog()
            }
        }
    }

    Loader {
        id: dialogLoader
        active: false
        // It holds a popup, not an item: it takes no place in the column.
        visible: false
        sourceComponent: ChannelDialog {
            parent: Overlay.overlay
        }
    }
    Binding {
        target: dialogLoader.item
        property: "channels"
        value: root.channels
    }
    Connections {
        target: dialogLoader.item
        ignoreUnknownSignals: true
        function onChosen(name) { root.choose(name) }
        function onRetryRequested() { root.refreshRequested() }
        function onAboutToShow() { root._chose = false }
        // A choice leaves the field without the focus; Escape or a tap
        // outside gives it back to the field, to type on.
        function onClosed() {
            if (root._chose)
                field.focus = false
            else
                field.forceActiveFocus()
        }
    }
}
