import QtQuick
import Qt.labs.qmlmodels
import Wyrmlight

// One row of a MessageListView, its look chosen by the rows' `look` role:
// nothing for an earlier member of a collapsed run; a pill for a join or a
// quit; a nick service's registration notice as its card; else a bubble, a
// plain box or a compact line (the other cards are drawn compact). Every look sits in the same RowFrame, which reads the screen's
// operations from the view.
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
        roleValue: "registration"
        RowFrame {
            id: registrationRow
            chosenFor: "registration"
            body: registrationBody
            RowLook {
                id: registrationBody
                values: registrationRow.values
                implicitHeight: registrationCard.implicitHeight
                NickRegistrationCard {
                    id: registrationCard
                    width: parent.width
                    card: registrationBody.tile.registration
                    textScale: registrationBody.textScale
                    onActionRequested: (action) => {
                        if (registrationBody.area)
                            registrationBody.area.registrationCardAction(action)
                    }
                }
            }
        }
    }
    // Compact rows, and the cards drawn as compact rows.
    DelegateChoice {
        RowFrame {
            id: compactRow
            body: compactBody
            CompactRowLook { id: compactBody; values: compactRow.values }
        }
    }
}
