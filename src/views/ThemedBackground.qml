import QtQuick

// The theme's drawn layer behind the messages ("lumenfall", "corvane" or
// "ascii"). It draws nothing until the effects are built.
Item {
    property string kind
    Accessible.ignored: true
}
