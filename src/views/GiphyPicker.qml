import QtQuick
import Wyrmlight

// The GIF picker (stand-in until built): chooses nothing.
UnavailablePicker {
    objectName: "gifPicker"
    title: qsTr("GIFs")

    // The address of a chosen GIF.
    signal gifChosen(string address)
    signal closed()

    onCloseRequested: closed()
}
