import QtQuick
import Wyrmlight

// "Configuración del Canal" of one channel and its mode dialog.
Item {
    id: root

    property real textScale: 1

    signal snackBarRequested(string text, int durationMs, string icon, string color)
    signal topicDialogRequested(string channel)
    signal clearChannelHistoryRequested(string channel)
    // The gift picker under the composer; "" for no recipient.
    signal giftPickerRequested(string nick)

    function openFor(channel) { return channel.length > 0 && false }
}
