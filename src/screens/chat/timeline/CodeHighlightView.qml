import QtQuick
import Wyrmlight

// One piece of code in the highlight theme's box: monospace 12, tabs as 8
// spaces, the text in the root colours until the highlighter's spans
// arrive (they are worked out a slice per frame, never while this is made).
Rectangle {
    id: root
    objectName: "codeHighlightView"

    property string code
    // "" or an unknown id: plain text in the root colours.
    property string language
    readonly property bool highlighted: codeState.highlighted
    readonly property string styled: codeState.styled
    property real padding: 8
    // The code element's box that holds this view.
    readonly property color boxColor: codeState.boxColor
    readonly property real boxRadius: codeState.boxRadius

    color: codeState.background
    implicitWidth: codeText.implicitWidth + 2 * padding
    implicitHeight: codeText.implicitHeight + 2 * padding

    CodeHighlightState {
        id: codeState
        code: root.code
        language: root.language
    }

    Text {
        id: codeText
        objectName: "codeText"
        x: root.padding
        y: root.padding
        width: Math.max(0, root.width - 2 * root.padding)
        text: codeState.styled
        textFormat: Text.StyledText
        // Long lines wrap where they can, else anywhere: a code line is
        // never cut off.
        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
        font.family: codeState.fontFamily
        font.pixelSize: codeState.pixelSize
        color: codeState.rootColor
        Accessible.role: Accessible.StaticText
        Accessible.name: root.code
    }
}
