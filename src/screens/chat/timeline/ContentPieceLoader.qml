import QtQuick

// One piece of a message's content plan, loaded with the component its
// content view chooses for the piece's kind. The loaded item reads the
// piece and the view's values here, and speaks through these signals: it
// does not reach the ids around the view.
//
// The slot stands for the piece at its place in the plan, not for one
// piece: a row reused for another message keeps its slots and their text
// items, and only their values change (see MessageContentView).
Loader {
    required property int index
    // The plan's piece at `index`, given by the content view.
    property var piece: ({})
    property real textScale: 1
    // The row's plain text, for the screen reader.
    property string accessibleText

    // The broken-image placeholder's side.
    readonly property int brokenIconSize: 48
    readonly property color orange: "#FF9800"

    // A link or a video box was tapped: the address to open.
    signal addressActivated(string address)
    // "Abrir Videoconferencia" was pressed for the link.
    signal conferenceRequested(string url)
}
