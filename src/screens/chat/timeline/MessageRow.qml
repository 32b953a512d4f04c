import QtQuick
import Qt.labs.qmlmodels
import Wyrmlight

// One row of the message list, as the rows' roles describe it, its look
// chosen by the `look` role: nothing for an earlier member of a collapsed
// run; a pill for a join or a quit; else a bubble, a plain box or a
// compact line (cards are drawn compact) with the header (time, role icon
// and nick) unless the message continues its group, then the content's
// pieces or the action line, and under an own message waiting to be sent
// its countdown and buttons. Every look sits in the same RowFrame.
DelegateChooser {
    id: chooser
    role: "look"

    // Where the pending message's buttons go.
    property MessageAreaState area: null
    // The per-message controls' operations.
    property ChatScreenState chat: null
    property real textScale: 1

    // A link, a video box: the address to open.
    signal addressActivated(string address)
    // A conference block's button: its link.
    signal conferenceRequested(string url)
    // Double tap and long press ask for the compact menu at its fixed
    // place, a right click at the pointer (the window's coordinates), with
    // what the row's controls offer.
    signal compactMenuRequested(int row, real x, real y, bool atPointer, var actions)

    DelegateChoice {
        roleValue: "hidden"
        RowFrame {
            area: chooser.area
            chat: chooser.chat
            textScale: chooser.textScale
        }
    }
    DelegateChoice {
        roleValue: "pill"
        RowFrame {
            id: pillRow
            body: pillBody
            area: chooser.area
            chat: chooser.chat
            textScale: chooser.textScale
            onAddressActivated: address => chooser.addressActivated(address)
            onConferenceRequested: url => chooser.conferenceRequested(url)
            PillRowLook { id: pillBody; values: pillRow.values }
        }
    }
    DelegateChoice {
        roleValue: "bubble"
        RowFrame {
            id: bubbleRow
            body: bubbleBody
            area: chooser.area
            chat: chooser.chat
            textScale: chooser.textScale
            onAddressActivated: address => chooser.addressActivated(address)
            onConferenceRequested: url => chooser.conferenceRequested(url)
            BubbleRowLook { id: bubbleBody; values: bubbleRow.values }
        }
    }
    DelegateChoice {
        roleValue: "plain"
        RowFrame {
            id: plainRow
            body: plainBody
            area: chooser.area
            chat: chooser.chat
            textScale: chooser.textScale
            onAddressActivated: address => chooser.addressActivated(address)
            onConferenceRequested: url => chooser.conferenceRequested(url)
            PlainRowLook { id: plainBody; values: plainRow.values }
        }
    }
    // Compact rows, and the cards drawn as compact rows.
    DelegateChoice {
        RowFrame {
            id: compactRow
            body: compactBody
            area: chooser.area
            chat: chooser.chat
            textScale: chooser.textScale
            onAddressActivated: address => chooser.addressActivated(address)
            onConferenceRequested: url => chooser.conferenceRequested(url)
            onCompactMenuRequested: (row, x, y, atPointer, actions) => chooser.compactMenuRequested(row, x, y, atPointer, actions)
            CompactRowLook { id: compactBody; values: compactRow.values }
        }
    }
}
