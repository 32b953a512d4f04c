import QtQuick
import Wyrmlight
import Wyrmlight.Timeline

// A notice of the nick service about the own nick in the message list: its
// registration card in place of the notice's row. The rows draw it for
// their "registration" look, which the feature registers with its card's
// values (nick_registration_card.h); the card's button opens the identify
// or the registration dialog.
RowCard {
    id: row
    implicitHeight: registration.implicitHeight

    NickRegistrationCardActions { id: actions }

    NickRegistrationCard {
        id: registration
        width: parent.width
        card: row.card
        textScale: row.textScale
        onActionRequested: action => actions.run(action)
    }
}
