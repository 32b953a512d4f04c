import QtQuick
import Wyrmlight

// The gift picker (stand-in until built): chooses nothing; closing it
// answers with the gift id -1.
UnavailablePicker {
    objectName: "giftPicker"
    title: qsTr("Regalos")

    // The recipient it opens with.
    property string targetNick

    signal giftChosen(int giftId, string giftName, string recipient)

    onCloseRequested: giftChosen(-1, "", "")
}
