/*
 * Turns the raw lines of an operator answer into display rows and manages the wait for that
 * answer. waitFor() clears the old rows and registers a listener; the first answer removes it and
 * goes through display() to the model, which classifies and cleans each line. The held listener
 * handle is itself the waiting state, so starting, answering, closing and destroying all go
 * through _stopWaiting().
 */
#include "screens/operator/results/ircop_results.h"

#include "providers/irc_provider.h"
#include "providers/provider_scope.h"
#include "services/irc/irc_service.h"

#include <QRegularExpression>

namespace ircop_results {

RowKind rowKind(const QString& line)
{
    const QString lower = line.toLower();
    // Failure words are tested first, so "Module loaded with error" is an Error although it also
    // contains "loaded".
    if (lower.contains(u"error") || lower.contains(u"failed"))
        return RowKind::Error;
    if (lower.contains(u"loaded") || lower.contains(u"completed") || lower.contains(u"success"))
        return RowKind::Success;
    return RowKind::Information;
}

QString rowKindName(RowKind kind)
{
    switch (kind) {
    case RowKind::Error:
        return QStringLiteral("error");
    case RowKind::Success:
        return QStringLiteral("success");
    case RowKind::Information:
        break;
    }
    return QStringLiteral("info");
}

QString formatMessage(const QString& line)
{
    // Not anchored at the start, so a tag in mid-line also counts: "host 12 [INFO] Rehash done"
    // gives "Rehash done".
    static const QRegularExpression tagged(QStringLiteral("\\[(info|error|warn|debug)\\]\\s*(.+)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    // Matches a prefix such as "12ab.net 1700 ", leaving the text after it.
    static const QRegularExpression stamp(QStringLiteral("^\\d+\\w+\\.\\w+\\s+\\d+\\s+"));
    static const QRegularExpression leadingTag(QStringLiteral("^\\[(info|error|warn|debug)\\]\\s*"),
                                               QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = tagged.match(line);
    if (m.hasMatch())
        return m.captured(2).trimmed();
    QString text = line;
    const QRegularExpressionMatch s = stamp.match(text);
    if (s.hasMatch())
        text.remove(0, s.capturedLength());
    // Reached with a tag only when no text follows it, so a bare "[info]" becomes an empty row
    // text.
    const QRegularExpressionMatch t = leadingTag.match(text);
    if (t.hasMatch())
        text.remove(0, t.capturedLength());
    return text.trimmed();
}

} // namespace ircop_results

IRCOpResultsModel::IRCOpResultsModel(QObject* parent)
    : RowListModel({ { TextRole, "text" }, { KindRole, "kind" } }, parent)
{
}

QVariant IRCOpResultsModel::rowData(int i, int role) const
{
    const Row& row = _rows.at(i);
    switch (role) {
    case TextRole:
        return row.text;
    case KindRole:
        return row.kind;
    default:
        return {};
    }
}

void IRCOpResultsModel::setLines(const QStringList& lines)
{
    QList<Row> rows;
    rows.reserve(lines.size());
    // The kind comes from the raw line because formatting drops the tag: "[error] link lost" shows
    // "link lost" but stays "error".
    for (const QString& line : lines)
        rows.append({ ircop_results::formatMessage(line), ircop_results::rowKindName(ircop_results::rowKind(line)) });
    beginResetModel();
    _rows = std::move(rows);
    endResetModel();
}

IRCOpResultsState::IRCOpResultsState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _irc(scope.read(ircServiceProvider))
    , _rows(new IRCOpResultsModel(this))
{
}

IRCOpResultsState::~IRCOpResultsState() { _stopWaiting(); }

bool IRCOpResultsState::waitFor(const QString& title)
{
    // A blank title returns before anything is touched, so an earlier wait goes on.
    if (title.trimmed().isEmpty())
        return false;
    _stopWaiting();
    _title = title;
    // Keeps empty() false during the wait, although the model has no rows yet.
    _answered = false;
    _rows->setLines({});
    // One answer only: the listener goes before the rows are built, and goes
    // with this state should the window be dropped first.
    _listener = _irc.addIRCOpCommandListener(
        [this](const QStringList& lines) {
            _stopWaiting();
            display(lines);
        },
        this);
    emit changed();
    return true;
}

void IRCOpResultsState::close()
{
    _stopWaiting();
    emit changed();
}

void IRCOpResultsState::display(const QStringList& lines)
{
    _rows->setLines(lines);
    // Set after the rows and before changed(), since empty() reads both when the window reacts.
    _answered = true;
    emit changed();
}

void IRCOpResultsState::_stopWaiting()
{
    // Without a handle there is nothing to remove, so repeated calls are harmless.
    if (_listener)
        _irc.removeIRCOpCommandListener(*_listener);
    _listener.reset();
}
