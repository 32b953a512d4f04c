import QtQuick
import Qt.labs.qmlmodels
import Wyrmlight

// One row of a MessageListView, its look chosen by the rows' `look` role:
// nothing for an earlier member of a collapsed run; a pill for a join or a
// quit; a bubble, a plain box or a compact line; any other look is a card
// a feature registered for it, loaded by its name (RowCardSlot). Every look sits
// in the same RowFrame, which reads the screen's operations from the view.
DelegateChooser {
    role: "look"

    DelegateChoice {
        roleValue: "hidden"
        RowFrame { chosenFor: "hidden" }
    }
    DelegateChoice {
        roleValue: "pill"
        RowFrame {
            id: pillRow
            chosenFor: "pill"
            body: pillBody
            PillRowLook { id: pillBody; values: pillRow.values }
        }
    }
    DelegateChoice {
        roleValue: "bubble"
        RowFrame {
            id: bubbleRow
            chosenFor: "bubble"
            body: bubbleBody
            BubbleRowLook { id: bubbleBody; values: bubbleRow.values }
        }
    }
    DelegateChoice {
        roleValue: "plain"
        RowFrame {
            id: plainRow
            chosenFor: "plain"
            body: plainBody
            PlainRowLook { id: plainBody; values: plainRow.values }
        }
    }
    DelegateChoice {
        roleValue: "compact"
        RowFrame {
            id: compactRow
            chosenFor: "compact"
            body: compactBody
            CompactRowLook { id: compactBody; values: compactRow.values }
        }
    }
    // Any other look is a card a feature registered (views/timeline_cards.h).
    DelegateChoice {
        RowFrame {
            id: cardRow
            body: cardBody
            RowCardSlot { id: cardBody; values: cardRow.values }
        }
    }
}
