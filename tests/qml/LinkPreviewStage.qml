import QtQuick
import Wyrmlight
import Wyrmlight.Chat
import Wyrmlight.Timeline

// Message content with a link preview card and an image box on a plain
// page, for the screenshots (a link to the local test server is an address
// literal, which message text does not take for a link).
Rectangle {
    id: stage
    objectName: "linkPreviewStage"
    color: Theme.background

    MessageContentView {
        objectName: "stageContent"
        x: 24
        y: 24
        width: 460
    }
}
