import QtQml.Models
import QtQuick
import Wyrmlight

// The chat screen's desktop keyboard shortcuts, as window shortcuts while
// `active`. The focused control is asked first (its shortcut override), so
// the composer keeps its own Ctrl keys; a modal dialog keeps the keys to
// itself.
Item {
    id: root

    property ChatScreenState chat
    property bool active: true

    MacOSKeyboardShortcuts {
        id: map
        onFind: root.chat.handleFind()
        onFindNext: root.chat.handleFindNext()
        onNewChannel: root.chat.handleNewChannel()
        onCloseTab: root.chat.handleCloseTab()
        onPreferences: root.chat.handlePreferences()
        onExportLogs: root.chat.handleExportLogs()
        onChannelList: root.chat.handleChannelList()
    }
    Instantiator {
        model: map.sequences
        delegate: Shortcut {
            required property string modelData
            required property int index
            sequence: modelData
            autoRepeat: true
            enabled: root.active && root.chat !== null
            onActivated: map.activate(index)
        }
    }
}
