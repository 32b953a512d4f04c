import QtQml.Models
import QtQuick
import Wyrmlight

// The chat screen's desktop keyboard shortcuts, as window shortcuts while
// `active`. The focused control is asked first (its shortcut override), so
// the composer keeps its own Ctrl keys; a modal dialog keeps the keys to
// itself.
Item {
    id: root

    property ChatScreenActions actions
    property bool active: true
    // The platform's "back" keys, for the screen's own back shortcut.
    readonly property var backSequences: map.backSequences

    KeyboardShortcuts {
        id: map
        onFind: root.actions.handleFind()
        onFindNext: root.actions.handleFindNext()
        onNewChannel: root.actions.handleNewChannel()
        onCloseTab: root.actions.handleCloseTab()
        onPreferences: root.actions.handlePreferences()
        onExportLogs: root.actions.handleExportLogs()
        onChannelList: root.actions.handleChannelList()
    }
    Instantiator {
        model: map.sequences
        // Each shortcut is live while the screen is, and names its place in
        // the map when pressed.
        onObjectAdded: (index, object) => {
            object.enabled = Qt.binding(() => root.active && root.actions !== null)
            object.activated.connect(() => map.activate(index))
        }
        delegate: Shortcut {
            required property string modelData
            sequence: modelData
            autoRepeat: true
            enabled: false
        }
    }
}
