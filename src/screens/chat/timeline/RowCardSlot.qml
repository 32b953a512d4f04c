import QtQuick
import Wyrmlight

// The look of a row drawn as a card a feature registered for the row's
// look (a radio announcement, a registration notice of the nick service):
// the feature's file (a RowCard), found by that name, is loaded where a
// look goes and gets the rows' `card` role. A look no feature registered a
// card for is drawn as a compact row, as the list always drew a look it
// did not know.
Item {
    id: slot

    required property RowValues values

    // The card's file from the modules' top folder; "" for none.
    readonly property string cardSource: values.area ? values.area.cardSource(values.look) : ""
    // The card loaded, once it is.
    readonly property RowCard card: loader.item as RowCard
    // The compact row made in place of a card no feature registered.
    property Item compact: null

    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    implicitHeight: cardSource !== "" ? (card ? card.implicitHeight : 0) : (compact ? compact.implicitHeight : 0)

    // Between the row's margins, centred in its height, as every look.
    Loader {
        id: loader
        objectName: "rowCard"
        x: 16
        y: (slot.height - slot.implicitHeight) / 2
        width: slot.width - 32
        height: slot.implicitHeight
        active: slot.cardSource !== ""
        source: active ? ShellTables.fileUrl(slot.cardSource) : ""
        onLoaded: {
            const card = item as RowCard
            if (!card)
                return
            card.card = Qt.binding(() => slot.values.model.card)
            card.textScale = Qt.binding(() => slot.values.textScale)
        }
    }

    function showCompact() {
        if (cardSource === "" && !compact) {
            compact = Qt.createComponent(Qt.resolvedUrl("CompactRowLook.qml")).createObject(slot, { values: slot.values })
        } else if (cardSource !== "" && compact) {
            compact.destroy()
            compact = null
        }
    }
    onCardSourceChanged: showCompact()
    Component.onCompleted: showCompact()
}
