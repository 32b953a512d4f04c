import QtQuick
import Wyrmlight

// The NAMES, LIST and WHO windows of the chat screen, opened as their
// controller hands them out. Each window is made when its answer is there
// and goes, with its rows, when it closes.
Item {
    id: root

    property ResultWindows windows
    property real textScale: 1

    signal toastRequested(string text, int durationMs)
    // A NAMES row: the user menu of `nick`.
    signal userMenuRequested(string nick)
    // A LIST row: join (or switch to) `name`.
    signal joinChannelRequested(string name)

    Component {
        id: namesDialog
        NamesResultsDialog {
            onUserChosen: (nick) => root.userMenuRequested(nick)
        }
    }
    Component {
        id: listDialog
        ListResultsDialog {
            onChannelChosen: (name) => root.joinChannelRequested(name)
        }
    }
    Component {
        id: whoDialog
        WhoResultsDialog {}
    }

    function _open(component: Component, title: string, modelProperty: string, model: QtObject) {
        // Held here: a window may close while the layer itself goes.
        const windows = root.windows
        const properties = { title: title, textScale: root.textScale }
        properties[modelProperty] = model
        const dialog = component.createObject(root, properties)
        if (!dialog) {
            windows.windowClosed(model)
            return
        }
        dialog.closed.connect(function() {
            // Gone with the layer, rows and all, when the screen closes.
            if (windows && model)
                windows.windowClosed(model)
            dialog.destroy()
        })
        dialog.open()
    }

    Connections {
        target: root.windows
        function onToastRequested(text, durationMs) { root.toastRequested(text, durationMs) }
        function onNamesWindowRequested(title, model) { root._open(namesDialog, title, "names", model) }
        function onListWindowRequested(title, model) { root._open(listDialog, title, "channels", model) }
        function onWhoWindowRequested(title, model) { root._open(whoDialog, title, "users", model) }
    }
}
