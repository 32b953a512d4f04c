import QtQuick

// The clock behind the idle channel. It draws nothing until the effects are
// built.
Item {
    Accessible.ignored: true
}
