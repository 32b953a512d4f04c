import QtQuick
import Wyrmlight

// A place of a screen that a feature fills with a QML file of its own (the
// shell's table of slots names the file): the screen sets `file` and the
// few things the place hands on, and never names the feature. The file
// gets `textScale` when it has that property, and its
// `snackBarRequested(text, durationMs[, color, actionLabel])` comes out
// here with the two last ones "" when it has no such arguments.
Loader {
    id: root

    // The file from the modules' top folder ("Radio/RadioControls.qml");
    // "": the place stays empty.
    property string file
    property real textScale: 1

    signal snackBarRequested(string text, int durationMs, string color, string actionLabel)

    source: ShellTables.fileUrl(root.file)
    onLoaded: {
        const loaded = root.item
        if ("textScale" in loaded)
            loaded["textScale"] = Qt.binding(() => root.textScale)
    }
    Connections {
        target: root.item
        ignoreUnknownSignals: true
        function onSnackBarRequested(text, durationMs, color, actionLabel) {
            root.snackBarRequested(text, durationMs, color === undefined ? "" : color,
                                   actionLabel === undefined ? "" : actionLabel)
        }
    }
}
