import QtQuick
import QtQuick.Controls
import Wyrmlight
import Wyrmlight.Chat
import Wyrmlight.Controls

// The chat screen's header bar, toasts and dialogs on a plain page, fed with
// sample values, for the screenshots (the real screen needs a live session).
Rectangle {
    id: stage
    objectName: "chatViewsStage"
    color: Theme.background

    ChatHeaderBar {
        objectName: "stageHeader"
        width: parent.width
        nick: "Nube"
        title: "#orbelnet"
        unreadBadgeText: "3"
        lagText: "42ms"
        lagColor: "#4CAF50"
        appVersionLabel: "v1.0.0"
    }

    ToastLayer {
        objectName: "stageToasts"
    }

    ChatExitDialog {}

    ServerSwitchDialog {
        profiles: [
            { id: "on-alder-6697", label: "Orbelnet · Alder (6697 SSL)", useTls: true },
            { id: "on-birch-6697", label: "Orbelnet · Birch (6697 SSL)", useTls: true },
        ]
    }
}
