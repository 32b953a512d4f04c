import QtQuick
import QtQuick.Controls

// The month grid of the search's date picker, holding what its day cells
// draw by: only the days from `firstDay` to `lastDay` can be picked and
// `chosenDay` is marked (days as yyyymmdd, month 1..12). A cell finds its
// grid among its ancestors and hands a tapped day to `picked`.
MonthGrid {
    property int firstDay: 0
    property int lastDay: 0
    property int chosenDay: 0

    signal picked(int year, int month, int day)
}
