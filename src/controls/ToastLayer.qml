import QtQuick
import QtQuick.Controls
import Wyrmlight

// Short messages that float at the top of the window, above everything on
// screen, open dialogs and menus included. Each show() makes a toast of its
// own: it fades in, stays for its duration, fades out and is gone. Toasts
// are not queued or replaced: two shown close together overlap, the newer
// on top, and each leaves on its own schedule. They let every pointer event
// through to what lies below.
//
// The layer itself draws nothing; place it anywhere in the screen that owns
// it. Its toasts go when it goes.
Item {
    id: root

    // Multiplies the toast's text size.
    property real textScale: 1

    readonly property int defaultDurationMs: 2000
    readonly property int fadeMs: Theme.reduceMotion ? 0 : 180
    // Gap between the window's top edge and the toast.
    readonly property int topMargin: 16
    readonly property int maxWidth: 480
    // Above every popup of the window's overlay (their z stays near 0).
    readonly property real stackingZ: 1000000

    // Toasts shown so far; the n-th is named "toast_<n>".
    property int shownCount: 0
    property var _live: []

    // Shows `text` for `durationMs` (2 s when not positive). Returns the
    // toast, or null when the screen is in no window.
    function show(text, durationMs) {
        const layer = root.Overlay.overlay
        if (!layer)
            return null
        root.shownCount += 1
        const toast = toastComponent.createObject(layer, {
            objectName: "toast_" + root.shownCount,
            text: text,
            holdMs: durationMs > 0 ? durationMs : root.defaultDurationMs,
            // Later toasts stack above earlier ones.
            z: root.stackingZ + root.shownCount,
            topMargin: root.topMargin,
            maxWidth: root.maxWidth,
            textScale: Qt.binding(() => root.textScale),
            fadeMs: Qt.binding(() => root.fadeMs),
        })
        if (toast) {
            toast.finished.connect(() => root._remove(toast))
            root._live = root._live.concat([toast])
        }
        return toast
    }

    function _remove(toast) {
        root._live = root._live.filter(t => t !== toast)
        toast.destroy()
    }

    Component.onDestruction: {
        for (const toast of root._live)
            toast.destroy()
        root._live = []
    }

    Component {
        id: toastComponent

        // A strip as wide as the window, with the toast centred in it.
        Item {
            id: toast

            property string text
            property int holdMs
            property bool closing: false
            // The layer's look, given when the toast is made.
            required property int topMargin
            required property int maxWidth
            required property real textScale
            required property int fadeMs

            // Faded out: the layer removes it.
            signal finished()

            width: parent ? parent.width : 0
            height: box.height
            y: toast.topMargin
            opacity: 0
            // Nothing here takes a press, a wheel turn or a hover.
            enabled: false

            SoftShadow {
                anchors.fill: box
                radius: box.radius
                color: Qt.rgba(0, 0, 0, 0.26)
                offsetY: 2
                blur: 8
            }
            Rectangle {
                id: box
                objectName: "toastBox"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(label.implicitWidth + 2 * label.x, toast.maxWidth, Math.max(0, toast.width - 32))
                height: label.height + 2 * label.y
                radius: 24
                color: Qt.rgba(0x21 / 255, 0x21 / 255, 0x21 / 255, 0.95)

                Label {
                    id: label
                    x: 20
                    y: 12
                    width: box.width - 2 * x
                    text: toast.text
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    color: "white"
                    font.pixelSize: 13 * toast.textScale
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: text
                }
            }

            SequentialAnimation {
                running: true
                NumberAnimation { target: toast; property: "opacity"; from: 0; to: 1; duration: toast.fadeMs }
                PauseAnimation { duration: toast.holdMs }
                PropertyAction { target: toast; property: "closing"; value: true }
                NumberAnimation { target: toast; property: "opacity"; from: 1; to: 0; duration: toast.fadeMs }
                ScriptAction { script: toast.finished() }
            }
        }
    }
}
