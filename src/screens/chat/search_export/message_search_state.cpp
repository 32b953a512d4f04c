/*
 * Searches messages in two stages and offers the hits as model rows. A filter change goes through
 * _performSearch, which shows the hits of the in-memory snapshot at once and, when a server is
 * known and a filter is set, queues _runStoredSearch to merge in hits from the history files.
 * _searchGeneration ties the stages together: opening, closing and each new search raise it, and a
 * queued search whose number is out of date gives up. Rows, stored count and selection are
 * replaced together in _setResults.
 */
#include "screens/chat/search_export/message_search_state.h"

#include "providers/irc_provider.h"
#include "providers/messages_provider.h"
#include "providers/provider_scope.h"
#include "screens/chat/timeline/message_jumper.h"
#include "services/chat_history_service.h"
#include "services/irc/irc_service.h"
#include "services/search_service.h"
#include "utils/irc_color_parser.h"
#include "utils/plural.h"
#include "utils/time_source.h"

#include <QDateTime>
#include <QTime>
#include <QVariantMap>

namespace {

// Days are picked in local time, so converting back must use local time too; in another zone the
// same instant can fall on the neighbouring day.
QDate localDay(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().date();
}

} // namespace

MessageSearchState::MessageSearchState(ProviderScope& scope, QObject* parent)
    : QAbstractListModel(parent)
    , _scope(scope)
{
}

void MessageSearchState::open()
{
    _open = true;
    ++_searchGeneration;
    _messages = _scope.read(messagesProvider).state();
    _serverKey = _scope.read(ircServiceProvider).currentServer();
    // What was set is noted before clearing, so signals go out only for fields that really change,
    // and only once all of them are cleared. A listener that reads another field then sees no
    // leftover value.
    const bool queryWasSet = !_query.isEmpty();
    const bool userWasSet = _userFilter.has_value();
    const bool datesWereSet = hasDates();
    _query.clear();
    _userFilter.reset();
    _from.reset();
    _to.reset();
    if (queryWasSet)
        emit queryChanged();
    if (userWasSet)
        emit userFilterChanged();
    if (datesWereSet)
        emit datesChanged();
    // No search is needed without filters: the whole snapshot is the result, with 0 stored hits
    // and -1 for no selection.
    _memoryHits = _messages;
    _setResults(_messages, 0, -1);
}

void MessageSearchState::close()
{
    // The query, nick and dates stay as they are until the next open; while _open is false,
    // changing them starts no search.
    _open = false;
    ++_searchGeneration;
    _messages.clear();
    _memoryHits.clear();
    _setResults({}, 0, -1);
}

void MessageSearchState::setQuery(const QString& query)
{
    if (query == _query)
        return;
    _query = query;
    emit queryChanged();
    _performSearch();
}

void MessageSearchState::setUserFilter(const QString& nick)
{
    // An empty nick is stored as no filter, so emptying a field that held no filter counts as no
    // change.
    std::optional<QString> filter = nick.isEmpty() ? std::nullopt : std::optional<QString>(nick);
    if (filter == _userFilter)
        return;
    _userFilter = std::move(filter);
    emit userFilterChanged();
    _performSearch();
}

void MessageSearchState::pickFromDay(QDate day)
{
    if (!day.isValid())
        return;
    _from = QDateTime(day, QTime(0, 0, 0)).toMSecsSinceEpoch();
    // With an end of 8 May, picking 10 May as the start clears the end. The same day for both is
    // kept, since 00:00:00 lies before 23:59:59.
    if (_to && *_to < *_from)
        _to.reset();
    emit datesChanged();
    _performSearch();
}

void MessageSearchState::pickToDay(QDate day)
{
    if (!day.isValid())
        return;
    _to = QDateTime(day, QTime(23, 59, 59)).toMSecsSinceEpoch();
    if (_from && *_from > *_to)
        _from.reset();
    emit datesChanged();
    _performSearch();
}

void MessageSearchState::clearDates()
{
    if (!hasDates())
        return;
    _from.reset();
    _to.reset();
    emit datesChanged();
    _performSearch();
}

bool MessageSearchState::hasFilters() const
{
    return SearchService::hasFilters({ _query, _from, _to, _userFilter });
}

void MessageSearchState::_performSearch()
{
    if (!_open)
        return;
    const int generation = ++_searchGeneration;
    _memoryHits = SearchService::searchMessages(_messages, _query, _from, _to, _userFilter);
    // The first hit is selected straight away, so selectCurrent works without moving the selection
    // first.
    _setResults(_memoryHits, 0, _memoryHits.isEmpty() ? -1 : 0);
    if (!_serverKey || _serverKey->isEmpty() || !hasFilters())
        return;
    // The files are read on a later turn, and only for the newest search:
    // a burst of keystrokes reads them once.
    _scope.time().singleShot(0, this, [this, generation] { _runStoredSearch(generation); });
}

void MessageSearchState::_runStoredSearch(int generation)
{
    // Three quick changes may queue generations 5, 6 and 7. By the time they run,
    // _searchGeneration is 7, so the first two return here and only the last reads the files.
    if (!_open || generation != _searchGeneration)
        return;
    ChatHistoryService::SearchFilters filters;
    const QString text = _query.trimmed();
    // A query of spaces only leaves the text condition unset instead of searching for an empty
    // string.
    if (!text.isEmpty())
        filters.text = text;
    filters.nick = _userFilter;
    filters.from = _from;
    filters.to = _to;
    const QList<IRCMessage> stored
        = _scope.chatHistory().searchMessages(*_serverKey, SearchService::kStoredLimit, filters);
    // Checked again after the read, so that an answer for a closed dialog or an older search
    // cannot replace the current rows.
    if (!_open || generation != _searchGeneration)
        return;
    SearchService::Results merged = SearchService::mergeStoredHits(_memoryHits, stored);
    // Without additional hits the model is left alone, and a selection moved in the meantime is
    // not put back to row 0.
    if (merged.storedCount == 0)
        return;
    _setResults(std::move(merged.messages), merged.storedCount, 0);
}

void MessageSearchState::_setResults(QList<IRCMessage> results, int storedHitCount, int selectedIndex)
{
    // All three fields change inside the reset because SelectedRole depends on _selectedIndex as
    // well as on the rows. The signals follow it, so listeners read the new state; the selection
    // signal is sent even for an unchanged index, as another message may now be at that row.
    beginResetModel();
    _results = std::move(results);
    _storedHitCount = storedHitCount;
    _selectedIndex = selectedIndex;
    endResetModel();
    emit resultsChanged();
    emit selectedIndexChanged();
}

void MessageSearchState::_setSelectedIndex(int index)
{
    if (index == _selectedIndex)
        return;
    const int old = _selectedIndex;
    _selectedIndex = index;
    // Only the rows losing and gaining the selection are refreshed; the range check skips -1,
    // which stands for no selection.
    for (int row : { old, index }) {
        if (row >= 0 && row < count())
            emit dataChanged(this->index(row), this->index(row), { SelectedRole });
    }
    emit selectedIndexChanged();
}

void MessageSearchState::selectNext()
{
    if (_results.isEmpty())
        return;
    // With 5 results, row 4 wraps to (4 + 1) % 5 = 0, and no selection (-1) moves to 0.
    _setSelectedIndex((_selectedIndex + 1) % count());
}

void MessageSearchState::selectPrevious()
{
    if (_results.isEmpty())
        return;
    // Both -1 and 0 wrap to the last row, which is 4 with 5 results.
    _setSelectedIndex(_selectedIndex <= 0 ? count() - 1 : _selectedIndex - 1);
}

bool MessageSearchState::selectCurrent()
{
    if (_selectedIndex < 0 || _selectedIndex >= count())
        return false;
    choose(_selectedIndex);
    return true;
}

void MessageSearchState::choose(int row)
{
    if (row < 0 || row >= count())
        return;
    // A copy, not a reference: closeRequested can lead to close, which empties _results before the
    // jump uses the message.
    const IRCMessage message = _results[row];
    emit closeRequested();
    _scope.read(messageJumperProvider).jumpToMessage(message);
}

QString MessageSearchState::countText() const
{
    QString text = plural::count(count(), u"resultado", u"resultados");
    if (_storedHitCount > 0)
        text += QStringLiteral(" (") + plural::count(_storedHitCount, u"guardado", u"guardados") + u')';
    return text;
}

QString MessageSearchState::fromText() const
{
    return _from ? QStringLiteral("Desde ") + localDay(*_from).toString(kDayFormat) : QStringLiteral("Desde");
}

QString MessageSearchState::toText() const
{
    return _to ? QStringLiteral("Hasta ") + localDay(*_to).toString(kDayFormat) : QStringLiteral("Hasta");
}

QDate MessageSearchState::fromDay() const
{
    // Without a picked day the calendar gets today, by the scope's clock.
    return _from ? localDay(*_from) : localDay(_scope.time().nowMs());
}

QDate MessageSearchState::toDay() const
{
    return _to ? localDay(*_to) : localDay(_scope.time().nowMs());
}

QDate MessageSearchState::lastPickableDay() const
{
    return localDay(_scope.time().nowMs()).addDays(1);
}

int MessageSearchState::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant MessageSearchState::data(const QModelIndex& index, int role) const
{
    // isValid already rules out negative rows, so only the upper bound is left to test.
    if (!index.isValid() || index.row() >= count())
        return {};
    const IRCMessage& message = _results[index.row()];
    switch (role) {
    case NickRole:
        return message.nick();
    case ConversationRole:
        return message.channel();
    case TimeTextRole:
        return QDateTime::fromMSecsSinceEpoch(message.time()).toLocalTime().toString(kTimeFormat);
    case SpansRole: {
        // Asked for by the rows on screen only.
        QVariantList spans;
        // The text as the chat shows it: IRC formatting codes are no text.
        for (const SearchService::Span& span :
             SearchService::highlightText(IRCColorParser::stripIRCFormatting(message.message()), _query))
            spans.append(QVariantMap { { QStringLiteral("text"), span.text },
                                       { QStringLiteral("highlighted"), span.highlighted } });
        return spans;
    }
    case SelectedRole:
        return index.row() == _selectedIndex;
    case AccessibleNameRole:
        // The arg call with several strings replaces all markers in one pass, so a "%1" inside a
        // nick or message is not filled in again.
        return QStringLiteral("%1 en %2, %3: %4")
            .arg(message.nick(), message.channel(),
                 QDateTime::fromMSecsSinceEpoch(message.time()).toLocalTime().toString(kTimeFormat),
                 IRCColorParser::stripIRCFormatting(message.message()));
    default:
        return {};
    }
}

QHash<int, QByteArray> MessageSearchState::roleNames() const
{
    return {
        { NickRole, "nick" },
        { ConversationRole, "conversation" },
        { TimeTextRole, "timeText" },
        { SpansRole, "spans" },
        { SelectedRole, "selected" },
        { AccessibleNameRole, "accessibleName" },
    };
}
