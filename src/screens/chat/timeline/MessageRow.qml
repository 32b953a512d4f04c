import QtQuick
import Qt.labs.qmlmodels
import Wyrmlight
import Wyrmlight.NetworkServices
import Wyrmlight.Radio

// One row of a MessageListView, its look chosen by the rows' `look` role:
// nothing for an earlier member of a collapsed run; a pill for a join or a
// quit; a nick service's registration notice and a radio announcement as
// their cards; else a bubble, a plain box or a compact line. Every look sits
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
    DelegateChoice {
        roleValue: "radio"
        RowFrame {
            id: radioRow
            chosenFor: "radio"
            body: radioBody
            RowLook {
                id: radioBody
                values: radioRow.values
                implicitHeight: radioCard.implicitHeight + 4
                RadioAnnouncementCard {
                    id: radioCard
                    width: parent.width
                    y: 2
                    card: radioBody.model.radioCard
                    textScale: radioBody.textScale
                }
            }
        }
    }
    // Compact rows.
    DelegateChoice {
        RowFrame {
            id: compactRow
            body: compactBody
            CompactRowLook { id: compactBody; values: compactRow.values }
        }
    }
}
