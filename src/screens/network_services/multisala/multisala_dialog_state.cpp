/*
 * Runs the dialog from opening to room creation: opening resets the fields and lists, searching
 * fills the results, choosing edits the invitees, and creating sends the lines. The chosen nicks
 * live in a set for lookup and in a list for order, which must change together; a further set
 * marks those found by search or typed. The list models hold references to these sets, so an edit
 * of the choice ends in _selectionChanged() to make the views read them again. One listener handle
 * stands for the running search, with 0 for none.
 */
#include "screens/network_services/multisala/multisala_dialog_state.h"

#include "providers/connection_state_providers.h"
#include "providers/irc_provider.h"
#include "providers/not_sent_text.h"
#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "services/irc/irc_service.h"
#include "utils/time_source.h"

#include <QRandomGenerator>

#include <algorithm>

MultisalaDialogState::MultisalaDialogState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
    , _engine(scope.read(ircServiceProvider))
{
}

MultisalaDialogState::~MultisalaDialogState() { removePendingWhoListener(); }

// The time part is not padded: nick "Ana" at 1700000012345 ms gives "#sala-ana-2345", and at
// 1700000010045 ms "#sala-ana-45". The remainder repeats every ten seconds, so the name is not
// guaranteed to be unique.
QString MultisalaDialogState::_generateRoomName(const QString& ownNick, qint64 nowMs)
{
    return QStringLiteral("#sala-") + ownNick.toLower() + QLatin1Char('-') + QString::number(nowMs % 10000);
}

// An empty key passes because create() draws one for a private room. A 32-character word passes
// and one of 33 fails; the trim comparison rejects outer blanks, which the caller removes
// beforehand.
bool MultisalaDialogState::_isValidKey(const QString& key)
{
    if (key.isEmpty())
        return true;
    // One word as the server takes it: a blank or a "," would end it early,
    // a leading ":" would be dropped.
    return key.size() <= kMaxKeyLength && key.trimmed() == key && IRCService::isCommandWord(key, true);
}

QString MultisalaDialogState::_drawKey()
{
    // The key guards the room: it must not be guessable from the time or
    // from earlier keys.
    QRandomGenerator* source = QRandomGenerator::system();
    QString key;
    key.reserve(kDrawnKeyLength);
    // bounded() excludes its upper limit, so with 57 characters the index runs from 0 to 56 and
    // at() stays in range.
    for (int i = 0; i < kDrawnKeyLength; ++i)
        key += kKeyAlphabet.at(static_cast<qsizetype>(source->bounded(static_cast<quint32>(kKeyAlphabet.size()))));
    return key;
}

// Filters first and sorts afterwards, so the limit keeps the first nicks in sorted order, not the
// first received. For the query "bob", entries "Bobby", "BOB" and "bob" give the rows "BOB" and
// "Bobby": the spelling met first stands for its duplicates.
QList<MultisalaNickModel::Row> MultisalaDialogState::_filterWhoEntries(const QList<WhoEntry>& entries,
                                                                       const QString& query, const QString& ownNick,
                                                                       const QSet<QString>& selected)
{
    struct Taken {
        QString lower;
        MultisalaNickModel::Row row;
    };
    const QString own = ownNick.toLower();
    QSet<QString> seen;
    QList<Taken> taken;
    for (const WhoEntry& entry : entries) {
        const QString nick = entry.nick.trimmed();
        if (nick.isEmpty())
            continue;
        const QString lower = nick.toLower();
        // A nick that is not one word could not be invited as one.
        if (seen.contains(lower) || lower == own || selected.contains(nick) || !IRCService::isCommandWord(nick, true))
            continue;
        if (lower.contains(query)) {
            seen.insert(lower);
            taken.append({ lower, { nick, entry.realname.trimmed() } });
        }
    }
    const auto byLower = [](const Taken& a, const Taken& b) { return a.lower < b.lower; };
    // partial_sort orders just the part that is kept: of 200 matches the 30 smallest end up in
    // front and the rest stay in no particular order. With no match, kept is 0 and the range is
    // empty.
    const qsizetype kept = std::min<qsizetype>(taken.size(), kMaxResults);
    std::partial_sort(taken.begin(), taken.begin() + kept, taken.end(), byLower);
    QList<MultisalaNickModel::Row> rows;
    rows.reserve(kept);
    for (qsizetype i = 0; i < kept; ++i)
        rows.append(std::move(taken[i].row));
    return rows;
}

// --- fields -------------------------------------------------------------

void MultisalaDialogState::setRoomName(const QString& name)
{
    if (name == _roomName)
        return;
    _roomName = name;
    emit roomNameChanged();
}

void MultisalaDialogState::setKey(const QString& key)
{
    if (key == _key)
        return;
    _key = key;
    emit keyChanged();
}

void MultisalaDialogState::setKeyHidden(bool hidden)
{
    if (hidden == _keyHidden)
        return;
    _keyHidden = hidden;
    emit keyHiddenChanged();
}

void MultisalaDialogState::setPrivateRoom(bool on)
{
    if (on == _private)
        return;
    _private = on;
    emit privateRoomChanged();
}

void MultisalaDialogState::setSearchText(const QString& text)
{
    if (text == _searchText)
        return;
    _searchText = text;
    emit searchTextChanged();
}

bool MultisalaDialogState::allMembersSelected() const
{
    const QList<MultisalaNickModel::Row>& rows = _members.rows();
    // all_of() is true for an empty list, which would offer to uninvite the members of a channel
    // that has none.
    if (rows.isEmpty())
        return false;
    return std::all_of(rows.begin(), rows.end(),
                       [this](const MultisalaNickModel::Row& r) { return _selected.contains(r.nick); });
}

QString MultisalaDialogState::membersToggleText() const
{
    return allMembersSelected() ? QStringLiteral("Ninguno del canal") : QStringLiteral("Todos del canal");
}

QString MultisalaDialogState::memberCountText() const
{
    return QStringLiteral("En este canal: ") + QString::number(_members.count());
}

QString MultisalaDialogState::_ownNick() const { return _scope.read(currentNicknameProvider).state().value_or(QString()); }

// --- opening ------------------------------------------------------------

bool MultisalaDialogState::open(const QString& channel)
{
    if (!_engine.isChannelName(channel)) {
        _snack(kNotInChannelText);
        return false;
    }
    removePendingWhoListener();
    _setSearching(false);

    const QString own = _ownNick();
    // Names are compared in lower case because the spelling asked for may differ from the record's
    // key. When no record matches, the member list stays empty and the dialog still opens.
    const QString wanted = channel.toLower();
    QList<MultisalaNickModel::Row> members;
    for (const auto& [key, record] : _scope.read(channelsProvider).state()) {
        if (key.toLower() != wanted)
            continue;
        for (const QString& user : record.users())
            if (user.compare(own, Qt::CaseInsensitive) != 0)
                members.append({ user, QString() });
        break;
    }

    // The sets are emptied before the rows are replaced: the models read them by reference, so
    // views that reload on the reset already find nobody invited.
    _selectedOrder.clear();
    _selected.clear();
    _network.clear();
    _members.setRows(std::move(members));
    _results.setRows({});
    _tags.setRows({});
    setRoomName(_generateRoomName(own, _scope.time().nowMs()));
    setKey(QString());
    setKeyHidden(true);
    setPrivateRoom(true);
    setSearchText(QString());
    emit membersChanged();
    emit selectionChanged();
    return true;
}

// --- searching ----------------------------------------------------------

void MultisalaDialogState::searchNetwork()
{
    const QString query = _searchText.trimmed().toLower();
    if (query.isEmpty() || _searching)
        return;
    removePendingWhoListener();
    _results.setRows({});
    // The query is fixed here, so typing on while the answer is awaited does not change what it is
    // filtered by.
    _query = query;
    _setSearching(true);

    // The handle is known only once add() returns; the callback reads it
    // from here.
    auto handle = std::make_shared<ListenerHandle>(0);
    *handle = _engine.addWhoListener([this, handle](const WhoAnswer& answer) { _onWhoAnswer(*handle, answer); },
                                     this);
    // Set before sending: _onWhoAnswer() drops an answer whose handle is not the pending one, and
    // the failure branch needs the handle to remove the listener.
    _pendingWho = *handle;
    if (!_engine.sendRaw(QStringLiteral("WHO 0"))) {
        removePendingWhoListener();
        _setSearching(false);
        _snack(kNotSentText, kSnackMs, QStringLiteral("info"));
        return;
    }
    // The timer is not cancelled when a search ends; it compares handles instead. If a search is
    // closed and another starts 5 s after the first, the first timer fires at 8 s, finds another
    // handle pending and leaves the second its full time.
    const ListenerHandle mine = _pendingWho;
    _scope.time().singleShot(kSearchTimeoutMs, this, [this, mine] {
        if (_pendingWho != mine || !_searching)
            return;
        removePendingWhoListener();
        _setSearching(false);
        _results.setRows({});
        _snack(kNoAnswerText);
    });
}

void MultisalaDialogState::_onWhoAnswer(ListenerHandle handle, const WhoAnswer& answer)
{
    // Another window's WHO (a channel's, a nick's) ends with its own mask;
    // only the answer to "WHO 0" is this search's.
    if (handle != _pendingWho || !answer.answers(QStringLiteral("0")))
        return;
    removePendingWhoListener();
    // The invitees and the own nick are read now, not when the search began, so a nick chosen
    // while waiting is left out.
    _results.setRows(_filterWhoEntries(answer.entries, _query, _ownNick(), _selected));
    _setSearching(false);
}

void MultisalaDialogState::removePendingWhoListener()
{
    if (_pendingWho == 0)
        return;
    _engine.removeWhoListener(_pendingWho);
    _pendingWho = 0;
}

void MultisalaDialogState::_setSearching(bool on)
{
    if (on == _searching)
        return;
    _searching = on;
    emit searchingChanged();
}

// --- choosing -----------------------------------------------------------

void MultisalaDialogState::addManualNick()
{
    const QString nick = _searchText.trimmed();
    if (nick.isEmpty())
        return;
    if (nick.compare(_ownNick(), Qt::CaseInsensitive) == 0) {
        _snack(kOwnNickText);
        return;
    }
    if (!IRCService::isCommandWord(nick, true)) {
        _snack(kInvalidNickText);
        return;
    }
    // A nick that is already invited keeps its place in the order; the field is still cleared as
    // if it had been added.
    if (!_selected.contains(nick))
        _select(nick, true);
    setSearchText(QString());
    _results.setRows({});
    _selectionChanged();
}

void MultisalaDialogState::toggleResult(const QString& nick)
{
    if (_selected.contains(nick))
        _unselect(nick);
    else
        _select(nick, true);
    _selectionChanged();
}

void MultisalaDialogState::removeTag(const QString& nick)
{
    if (!_selected.contains(nick))
        return;
    _unselect(nick);
    _selectionChanged();
}

void MultisalaDialogState::setMemberChecked(const QString& nick, bool checked)
{
    if (checked == _selected.contains(nick))
        return;
    if (checked)
        _select(nick, false);
    else
        _unselect(nick);
    _selectionChanged();
}

// A partial choice counts as not all: with three of five members invited, the first call appends
// the other two in list order and the next removes all five. Invitees who are not in the channel
// stay invited, and one _selectionChanged() covers the whole batch.
void MultisalaDialogState::toggleAllMembers()
{
    if (_members.count() == 0)
        return;
    if (allMembersSelected()) {
        for (const MultisalaNickModel::Row& row : _members.rows()) {
            _selected.remove(row.nick);
            _selectedOrder.removeOne(row.nick);
        }
    } else {
        for (const MultisalaNickModel::Row& row : _members.rows())
            if (!_selected.contains(row.nick))
                _select(row.nick, false);
    }
    _selectionChanged();
}

// The check keeps the list free of duplicates, so removeOne() is enough to take a nick out again.
// Passing false for network does not clear a mark set before.
void MultisalaDialogState::_select(const QString& nick, bool network)
{
    if (!_selected.contains(nick)) {
        _selected.insert(nick);
        _selectedOrder.append(nick);
    }
    if (network)
        _network.insert(nick);
}

void MultisalaDialogState::_unselect(const QString& nick)
{
    _selected.remove(nick);
    _selectedOrder.removeOne(nick);
    _network.remove(nick);
}

// Must follow each change to the choice. The tags are rebuilt because their rows are the choice
// itself; the results and members keep their rows and only announce their roles again.
void MultisalaDialogState::_selectionChanged()
{
    QList<MultisalaNickModel::Row> tags;
    tags.reserve(_selectedOrder.size());
    for (const QString& nick : std::as_const(_selectedOrder))
        tags.append({ nick, QString() });
    _tags.setRows(std::move(tags));
    _results.invitationsChanged();
    _members.invitationsChanged();
    emit selectionChanged();
}

// --- creating -----------------------------------------------------------

bool MultisalaDialogState::create()
{
    const QString room = _roomName.trimmed();
    if (room.isEmpty() || _selectedOrder.isEmpty())
        return false;
    QString key = _key.trimmed();
    if (!_isValidKey(key)) {
        _snack(kInvalidKeyText);
        return false;
    }
    // The name is one word of the JOIN, MODE and INVITE lines: a blank or a
    // "," would name other channels.
    if (!IRCService::isCommandWord(room, true)) {
        _snack(kInvalidRoomText);
        return false;
    }
    // The checks that can refuse are behind; from here the result is true even when some line is
    // not sent, and the snack bar tells the difference.
    close();
    if (_private && key.isEmpty())
        key = _drawKey();

    emit joinChannelRequested(room);
    // The engine's conversation key: lower case, one leading "#".
    const QString channel = _engine.channelConversationKey(room);
    // Below, each call stands left of && so that it runs even after an earlier failure; with the
    // operands swapped, one refused line would keep the remaining ones from being sent.
    bool sent = true;
    if (_private) {
        // Also keeps the key on the room's record, so that a rejoin uses it.
        sent = _engine.setChannelKey(room, key) && sent;
        sent = _engine.setChannelMode(room, QStringLiteral("+s")) && sent;
    }
    // Member nicks were taken from the channel record unchecked, so each is tested here; a bad one
    // is skipped and counted as not sent, and the others still get their invitation.
    for (const QString& nick : std::as_const(_selectedOrder)) {
        if (!IRCService::isCommandWord(nick, true)) {
            sent = false;
            continue;
        }
        sent = _engine.sendRaw(QStringLiteral("INVITE ") + nick.trimmed() + QLatin1Char(' ') + channel) && sent;
    }

    // A failure takes precedence over both success texts. The private text shows the key because a
    // drawn one is not written back to the key field.
    if (!sent)
        _snack(kNotSentText, kCreatedSnackMs, QStringLiteral("info"));
    else if (_private)
        _snack(QStringLiteral("Multisala ") + room + QStringLiteral(" creada (privada). Clave: ") + key, kCreatedSnackMs);
    else
        _snack(QStringLiteral("Multisala ") + room + QStringLiteral(" creada (pública)"), kCreatedSnackMs);
    return true;
}

void MultisalaDialogState::close()
{
    removePendingWhoListener();
    _setSearching(false);
}

void MultisalaDialogState::_snack(const QString& text, int durationMs, const QString& icon)
{
    emit snackBarRequested(text, durationMs, icon, QString());
}
