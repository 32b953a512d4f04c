import QtQuick

// "Insights de" a channel: message counts and the most active users, from the messages in memory.
Item {
    id: root

    property real textScale: 1

    signal snackBarRequested(string text, int durationMs, string icon, string color)

    function openFor(channel) { }
}
