/*
 * Colours connection log lines by keyword and feeds them to a list view. A list handed to the
 * window state is stored there and passed to its row model, which finds each line's class once and
 * keeps the index beside the text. Row reads then only look that index up in the shared class
 * table. The window state signals the new list after the rows are ready, and last of all may ask
 * the view to scroll.
 */
#include "screens/support/debug_connection_window_state.h"
#include "utils/plural.h"

namespace debug_connection {

namespace {

// The alpha is set after the conversion because QColor::fromRgb ignores the alpha byte and yields
// an opaque colour.
QColor tenPercent(QRgb rgb)
{
    QColor c = QColor::fromRgb(rgb);
    c.setAlphaF(0.10f);
    return c;
}

} // namespace

// Built on the first call and shared from then on, so indices and pointers into it stay valid. The
// order is part of the behaviour: moving an entry changes which class wins.
const std::vector<LineClass>& lineClasses()
{
    // The warning sign counts only with its emoji variation selector.
    static const std::vector<LineClass> classes {
        { QStringLiteral("names"), { QStringLiteral("353"), QStringLiteral("NAMES"), QStringLiteral("📋") }, tenPercent(0xFF2196F3), QColor::fromRgb(0xFF64B5F6) },
        { QStringLiteral("endOfNames"), { QStringLiteral("366"), QStringLiteral("✅") }, tenPercent(0xFF4CAF50), QColor::fromRgb(0xFF81C784) },
        { QStringLiteral("error"),
          { QString::fromUtf16(u"\u26A0\uFE0F"), QStringLiteral("ERROR"), QStringLiteral("❌") },
          tenPercent(0xFFF44336),
          QColor::fromRgb(0xFFE57373) },
        { QStringLiteral("join"), { QStringLiteral("JOIN"), QStringLiteral("🔍") }, tenPercent(0xFFFF9800), QColor::fromRgb(0xFFFFB74D) },
        { QStringLiteral("connect"), { QStringLiteral("📡"), QStringLiteral("CONNECT") }, tenPercent(0xFF9C27B0), QColor::fromRgb(0xFFBA68C8) },
    };
    return classes;
}

// Words match anywhere in the line, even inside longer ones. "JOIN ERROR" gives 2 (error), not 3
// (join), because the error class is tried earlier.
int classOf(const QString& line)
{
    const std::vector<LineClass>& classes = lineClasses();
    for (int i = 0; i < int(classes.size()); ++i)
        for (const QString& word : classes[i].words)
            if (line.contains(word, Qt::CaseSensitive))
                return i;
    return -1;
}

} // namespace debug_connection

// _lines and _classes must stay the same length, as rowData() reads both with one index; they
// change together inside the model reset.
void DebugLinesModel::setLines(const QStringList& lines)
{
    beginResetModel();
    _lines = lines;
    _classes.clear();
    _classes.reserve(lines.size());
    for (const QString& line : lines)
        _classes.push_back(debug_connection::classOf(line));
    endResetModel();
}

DebugLinesModel::DebugLinesModel(QObject* parent)
    : RowListModel({
                       { TextRole, "text" },
                       { LineClassRole, "lineClass" },
                       { BackgroundRole, "background" },
                       { TextColorRole, "textColor" },
                   },
                   parent)
{
}

// Expects i to be a valid row, since neither list is bounds-checked here.
QVariant DebugLinesModel::rowData(int i, int role) const
{
    const int c = _classes[i];
    const debug_connection::LineClass* lineClass = c < 0 ? nullptr : &debug_connection::lineClasses()[c];
    switch (role) {
    case TextRole:
        return _lines[i];
    case LineClassRole:
        return lineClass ? lineClass->name : QString();
    case BackgroundRole:
        return lineClass ? lineClass->background : QColor(Qt::transparent);
    case TextColorRole:
        return lineClass ? lineClass->text.name(QColor::HexArgb) : QString();
    }
    return {};
}

DebugConnectionWindowState::DebugConnectionWindowState(QObject* parent)
    : QObject(parent)
{
}

void DebugConnectionWindowState::setLines(const QStringList& lines)
{
    // Compared before _lines is overwritten. Going from 5 lines to 6 counts as longer; 5 to 5 with
    // other text does not.
    const bool longer = _handed && lines.size() > _lines.size();
    _handed = true;
    _lines = lines;
    _rows.setLines(lines);
    emit linesChanged();
    if (longer && _autoScroll)
        emit scrollToEndRequested();
}

void DebugConnectionWindowState::setAutoScroll(bool on)
{
    if (on == _autoScroll)
        return;
    _autoScroll = on;
    emit autoScrollChanged();
}

QString DebugConnectionWindowState::totalText() const
{
    return QStringLiteral("Total: ") + plural::count(_lines.size(), u"mensaje", u"mensajes");
}
