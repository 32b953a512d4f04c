import QtQuick

// "Registro de Nick": nick, password and e-mail, sent to the nick service as REGISTER.
Item {
    id: root

    property real textScale: 1

    signal snackBarRequested(string text, int durationMs, string icon, string color)

    function openDialog() { }
}
