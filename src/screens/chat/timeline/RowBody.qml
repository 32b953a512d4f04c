import QtQuick
import Wyrmlight

// A row's text: the content's pieces, the action line or the system line,
// and under a message of another user, where automatic translation is on,
// its Spanish translation. Each is made only for the rows that show it; a
// made item gets its values here, so it names nothing outside itself.
Column {
    id: body

    required property RowValues values

    readonly property string kind: values.kind
    readonly property var model: values.model
    readonly property real textScale: values.textScale
    readonly property string accessibleText: model.accessibleName !== undefined ? model.accessibleName : ""

    Loader {
        objectName: "messageBody"
        width: parent.width
        sourceComponent: body.kind === "action" ? actionLine : body.kind === "system" ? systemLine : contentView
        onLoaded: {
            const content = item as MessageContentView
            if (content) {
                content.pieces = Qt.binding(() => body.model.content)
                content.textScale = Qt.binding(() => body.textScale)
                content.accessibleText = Qt.binding(() => body.accessibleText)
                content.addressActivated.connect(address => body.values.addressActivated(address))
                content.conferenceRequested.connect(url => body.values.conferenceRequested(url))
                return
            }
            const action = item as RowActionLine
            if (action) {
                action.action = Qt.binding(() => body.model.action)
                action.textScale = Qt.binding(() => body.textScale)
                action.accessibleText = Qt.binding(() => body.accessibleText)
                action.linkActivated.connect(link => body.values.addressActivated(link))
                return
            }
            const system = item as MessageText
            if (system) {
                system.styled = Qt.binding(() => body.model.systemText)
                system.pixelSize = Qt.binding(() => 13 * body.textScale)
                system.accessibleText = Qt.binding(() => body.accessibleText)
                system.linkActivated.connect(link => body.values.addressActivated(link))
            }
        }
    }

    // The line item asks for its translation after its frame; a row leaving
    // the screen drops the item, and with it the request still waiting for
    // its turn.
    Loader {
        id: lineLoader
        objectName: "translationLineLoader"
        readonly property rowTranslation line: body.model.translationLine
        width: parent.width
        active: !body.values.pooled && (line.text !== "" || line.ask)
        visible: active && item !== null && (item as Text).text !== ""
        sourceComponent: Text {
            objectName: "translationLine"
            topPadding: 6
            textFormat: Text.PlainText
            font.italic: true
            color: Theme.primaryText
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
        }
        onLoaded: {
            const text = item as Text
            text.text = Qt.binding(() => lineLoader.line.text)
            text.font.pixelSize = Qt.binding(() => 12 * body.textScale)
            if (text.text === "" && body.values.listModel)
                body.values.listModel.requestTranslationLine(body.values.index, text)
        }
    }

    Component {
        id: contentView
        MessageContentView {}
    }
    Component {
        id: actionLine
        RowActionLine {}
    }
    Component {
        id: systemLine
        MessageText {
            objectName: "systemText"
            italic: true
            color: Theme.textSecondary
        }
    }
}
