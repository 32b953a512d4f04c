/*
 * Holds the messages of all conversations in one list, follows the engine's changes and stores a
 * shortened copy in the preferences. An incoming line enters through _onMessage and goes straight
 * to _take while the frame has time, or waits in _intake until takeWaiting drains it; _take then
 * replaces a known row or appends a new one. Rows are found through indexes of positions offset by
 * _base, so growth or trimming at the front leaves the other positions valid. Operations that
 * clear or merge the list first call takeWaiting(true), and live changes arm a delayed save.
 */
#include "providers/messages_provider.h"

#include "models/gift_line.h"
#include "models/irc_message_list_json.h"
#include "platform/preference_store.h"
#include "providers/irc_provider.h"
#include "services/chat_history_service.h"
#include "services/irc/irc_service.h"
#include "utils/channel_names.h"
#include "utils/log_categories.h"
#include "utils/time_source.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <exception>
#include <vector>

namespace {

// Read on the stored UTF-8 bytes (the same for these ASCII marks), so an
// ordinary line is not decoded for it.
bool isRawGiftLine(QByteArrayView text)
{
    // Seven bytes are the six of the opening mark plus the closing one. The escape \x01 ends
    // before the G because G is not a hex digit.
    return text.size() >= 7 && text.startsWith("\x01GIFT ") && text.endsWith('\x01');
}

// A gift line is kept as the conversation shows it: the line itself is
// for the gift's card, never for reading.
IRCMessage shownForm(const IRCMessage& message) { return gift_line::shownMessage(message).value_or(message); }

// Keeps the positions ascending, which _firstRow relies on when it takes the first as the oldest
// row.
void sortedInsert(MessagesNotifier::Rows& list, qint64 pos)
{
    list.insert(std::lower_bound(list.begin(), list.end(), pos), pos);
}

// An emptied list is removed with its key, so that contains() on an index means some row really
// has that id.
void removeFrom(MessagesNotifier::IdIndex& index, const MessagesNotifier::IdKey& key, qint64 pos)
{
    auto it = index.find(key);
    if (it == index.end())
        return;
    if (const auto at = std::find(it->begin(), it->end(), pos); at != it->end())
        it->erase(at);
    if (it->isEmpty())
        index.erase(it);
}

// Looks at the time alone; used with a stable sort, lines of the same millisecond keep the order
// they had.
bool byTime(const IRCMessage& a, const IRCMessage& b) { return a.time() < b.time(); }

} // namespace

// --- history switch ---------------------------------------------------------

HistoryEnabledNotifier::HistoryEnabledNotifier(ProviderScope& scope)
    : Notifier<bool>(true)
    , _scope(scope)
{
    // The switch reads as on until this callback runs. A missing value and a failed read both
    // leave it on.
    _scope.time().singleShot(0, this, [this] {
        bool value = true;
        try {
            value = _scope.preferences().getBool(kPreferenceKey).value_or(true);
        } catch (const std::exception& e) {
            WL_DEBUG(lcHistory) << "Error cargando configuración de historial: " << e.what();
        }
        set(value);
    });
}

void HistoryEnabledNotifier::setEnabled(bool enabled)
{
    set(enabled);
    // The state has already changed, so a failed write costs the choice at the next start but not
    // in this run.
    try {
        _scope.preferences().setBool(kPreferenceKey, enabled);
    } catch (const std::exception& e) {
        WL_DEBUG(lcHistory) << "Error guardando configuración de historial: " << e.what();
    }
}

// --- loading marks ----------------------------------------------------------

QSet<QString> HistoryLoadingNotifier::mark(const QString& name)
{
    // Works on a copy and installs it through set(), as the state is not edited in place.
    QSet<QString> next = state();
    next.insert(name);
    set(next);
    return next;
}

void HistoryLoadingNotifier::unmark(const QString& name)
{
    // Replies to ensureInitialHistory arrive here without a mark having been set; leaving early
    // spares the readers a change that is none.
    if (!state().contains(name))
        return;
    QSet<QString> next = state();
    next.remove(name);
    set(std::move(next));
}

void HistoryLoadingNotifier::clear() { set({}); }

// --- message store ----------------------------------------------------------

MessagesNotifier::MessagesNotifier(ProviderScope& scope)
    : _scope(scope)
{
    _budget = &scope.read(frameBudgetProvider);
    _irc = &scope.read(ircServiceProvider);
    // Each new period of the frame budget takes up the lines the last one left waiting.
    QObject::connect(_budget, &FrameBudget::periodBegun, this, [this] { takeWaiting(); });
    _enabled = &scope.read(historyEnabledProvider);
    _loading = &scope.read(historyLoadingProvider);

    // The handles are kept because the destructor needs them to take these callbacks back out of
    // the engine.
    _messageHandle = _irc->addMessageListener([this](const IRCMessage& m) { _onMessage(m); }, this);
    _pendingHandle = _irc->addPendingRemovalListener(
        [this](const QString& conversation, const QString& pendingId) { _onPendingRemoved(conversation, pendingId); }, this);
    _historyHandle = _irc->addChathistoryListener(
        [this](const QString& target, const QList<IRCMessage>& page) { _onChathistory(target, page); }, this);
    _storeHandle = _irc->conversations().addChangeListener(
        [this](const ConversationChange& change) {
            if (change.kind == ConversationChange::Kind::MessageRemoved)
                _onMessageRemoved(change.key);
        },
        this);

    // Recorded before the signal is connected, so the first change is compared with the value seen
    // here.
    _lastSwitch = _enabled->state();
    QObject::connect(_enabled, &NotifierBase::changed, this, &MessagesNotifier::_onHistorySwitch);
    // What is still waiting for its delayed save is written before the
    // application ends (and again, if need be, when the store ends).
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            if (_unsavedSince)
                _saveHistory();
        });

    if (*_lastSwitch) {
        // A later loadHistory raises the counter, which makes this pending load stale: it would
        // still hold 1 while the counter says 2.
        const int generation = ++_loadGeneration;
        _scope.time().singleShot(0, this, [this, generation] {
            // The switch reads its stored value first (it was built before
            // this load was armed); a switch stored as off keeps the stored
            // copy out of memory.
            if (generation != _loadGeneration || !_enabled->state())
                return;
            const auto text = _scope.preferences().getString(kPreferenceKey);
            if (!text || text->isEmpty())
                return;
            // Merged and not swapped in, because lines may have arrived between construction and
            // this callback.
            if (auto loaded = decodeStoredList(*text))
                _applyLoaded(std::move(*loaded), true);
        });
    }
}

MessagesNotifier::~MessagesNotifier()
{
    // _saveHistory clears _unsavedSince, so after a save at application exit this writes again
    // just when something changed since.
    if (_unsavedSince)
        _saveHistory();
    if (_irc) {
        // The callbacks hold a pointer to this object and must be gone before it is.
        _irc->removeMessageListener(_messageHandle);
        _irc->removePendingRemovalListener(_pendingHandle);
        _irc->removeChathistoryListener(_historyHandle);
        _irc->conversations().removeChangeListener(_storeHandle);
    }
}

void MessagesNotifier::_onHistorySwitch()
{
    // The signal carries no value, so the previous one is remembered. Going from off to on loads
    // the stored copy; going off leaves the list in memory untouched.
    const bool now = _enabled->state();
    const bool before = _lastSwitch.value_or(false);
    _lastSwitch = now;
    if (now && !before)
        loadHistory();
}

void MessagesNotifier::loadHistory()
{
    // Two calls in one turn get numbers n and n+1, and the callback holding n finds the counter
    // ahead and gives up, so the list is replaced once.
    const int generation = ++_loadGeneration;
    _scope.time().singleShot(0, this, [this, generation] {
        if (generation != _loadGeneration)
            return;
        const auto text = _scope.preferences().getString(kPreferenceKey);
        // With nothing stored, the list in memory stays as it is instead of being emptied.
        if (!text || text->isEmpty())
            return;
        if (auto loaded = decodeStoredList(*text))
            _applyLoaded(std::move(*loaded), false);
    });
}

void MessagesNotifier::_applyLoaded(QList<IRCMessage> loaded, bool merge)
{
    // Waiting lines must be in the list before it is compared with the stored copy; otherwise they
    // would be missing from the known keys and could appear twice.
    takeWaiting(true);
    for (IRCMessage& m : loaded)
        m = shownForm(m);
    if (!merge || _state.isEmpty()) {
        emit aboutToReset();
        _state = std::move(loaded);
        _rebuildIndex();
        emit resetDone();
        emit changed();
        return;
    }
    // Messages that arrived while the stored copy was being read stay, after
    // the stored ones; a stored message that is one of them is not repeated.
    QSet<QString> present;
    // A key is the message id where there is one, else channel, nick, text and time together, so
    // lines without an id can be matched too.
    present.reserve(_state.size());
    for (const IRCMessage& m : std::as_const(_state))
        present.insert(messageKey(m));
    QList<IRCMessage> older;
    older.reserve(loaded.size());
    for (const IRCMessage& m : std::as_const(loaded)) {
        const auto id = m.messageId();
        if (present.contains(messageKey(m)) || (id && _byId.contains(*id)))
            continue;
        older.append(m);
    }
    if (older.isEmpty())
        return;
    // No save is armed: these rows came out of the store in the first place.
    _prepend(std::move(older));
    emit changed();
}

void MessagesNotifier::resetHistoryState()
{
    // Lets every conversation ask the server again. With the tokens gone, a guard timer that is
    // still running finds nothing to release.
    _initialHistoryRequested.clear();
    _historyInFlight.clear();
    _historyExhausted.clear();
    _guardTokens.clear();
    _loading->clear();
}

void MessagesNotifier::_updateStateAndSave(QList<IRCMessage> messages)
{
    emit aboutToReset();
    _state = std::move(messages);
    // The index is rebuilt before resetDone, so a reader that reacts to the signal already finds
    // rows by id.
    _rebuildIndex();
    emit resetDone();
    emit changed();
    _armSave();
}

QString MessagesNotifier::chanTypes() const
{
    return _irc ? _irc->chanTypes() : irc::kDefaultChanTypes.toString();
}

void MessagesNotifier::clearPrivateMessages()
{
    // Lines still waiting would otherwise enter the list after the clearing and bring private
    // messages back.
    takeWaiting(true);
    QList<IRCMessage> channels;
    channels.reserve(_state.size());
    const QString types = chanTypes();
    for (const IRCMessage& m : std::as_const(_state))
        if (irc::isChannelName(m.channel(), types))
            channels.append(m);
    emit aboutToReset();
    _state = std::move(channels);
    _rebuildIndex();
    emit resetDone();
    emit changed();
    // Written at once and not through _armSave, so the removed lines do not linger in the stored
    // copy until a timer fires.
    _saveHistory();
}

bool MessagesNotifier::isNickServName(const QString& name)
{
    return name.compare(QLatin1String("nick"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("nickserv"), Qt::CaseInsensitive) == 0;
}

template <typename Drop>
void MessagesNotifier::_removeWhere(Drop drop)
{
    // Without a match there is no reset for the views to handle. The test runs again on each row
    // below, so it must give the same answer both times.
    if (std::none_of(_state.cbegin(), _state.cend(), drop))
        return;
    QList<IRCMessage> kept;
    kept.reserve(_state.size());
    for (const IRCMessage& m : std::as_const(_state))
        if (!drop(m))
            kept.append(m);
    emit aboutToReset();
    _state = std::move(kept);
    _rebuildIndex();
    emit resetDone();
    emit changed();
}

void MessagesNotifier::clearNickServHistory()
{
    takeWaiting(true);
    // Matches the sender as well as the conversation, so the service's lines shown in other
    // conversations go too.
    _removeWhere([](const IRCMessage& m) { return isNickServName(m.channel()) || isNickServName(m.nick()); });
    try {
        const std::optional<QString> server = _irc ? _irc->currentServer() : std::nullopt;
        // Without a current server there are no files to name, and just the list and its stored
        // copy are cleared.
        if (server && !server->isEmpty()) {
            ChatHistoryService& files = _scope.chatHistory();
            // Deleted whatever letter case each was stored with.
            files.deletePrivateHistory(QStringLiteral("nick"), *server, _irc->chanTypes());
            files.deletePrivateHistory(QStringLiteral("NickServ"), *server, _irc->chanTypes());
        }
    } catch (const std::exception& e) {
        WL_DEBUG(lcHistory) << "⚠️ [MessagesNotifier] Error borrando el historial del servicio de nicks: "
                            << e.what();
    } catch (...) {
    }
    // Reached also when deleting the files threw, so the stored copy follows the cleaned list
    // either way.
    _saveHistory();
}

void MessagesNotifier::_armSave()
{
    if (!_saveTimer) {
        _saveTimer = _scope.time().createTimer();
        _saveTimer->setSingleShot(true);
        _saveTimer->setCallback([this] {
            // Due a debounce after the last change, and never later than
            // kSaveMaxDelayMs after the first unsaved one.
            const qint64 now = _scope.time().monotonicMs();
            // With a debounce of D, changes at 0 and D/2 give a timer that fires at D, finds the
            // save due at 1.5 D and waits the remaining half. Under steady traffic the second
            // limit wins.
            const qint64 due = std::min(_lastChangeAt + kSaveDebounceMs, _unsavedSince.value_or(now) + kSaveMaxDelayMs);
            if (now < due) {
                _saveTimer->start(due - now);
                return;
            }
            _saveHistory();
        });
    }
    // The timer is not restarted per change (that costs more than the
    // line itself under steady traffic): when it fires early it waits on.
    const qint64 now = _scope.time().monotonicMs();
    _lastChangeAt = now;
    // Marks the first unsaved change and stays put until a save; moving it with each change would
    // let busy traffic postpone saving without end.
    if (!_unsavedSince)
        _unsavedSince = now;
    // Normally a full debounce, shorter when the maximum delay is nearly used up, and never a
    // negative wait.
    if (!_saveTimer->isActive())
        _saveTimer->start(std::clamp<qint64>(*_unsavedSince + kSaveMaxDelayMs - now, 0, kSaveDebounceMs));
}

void MessagesNotifier::_saveHistory()
{
    // Cleared before anything can fail or return, so a failed save waits for the next change to
    // arm another.
    _unsavedSince.reset();
    if (_saveTimer)
        _saveTimer->stop();
    // With the switch off the stored copy is neither updated nor erased.
    if (!_enabled->state())
        return;
    try {
        // Conversations the user asked not to keep (privacy) stay out of the
        // stored copy as they stay out of the history files.
        const ChatHistoryService& files = _scope.chatHistory();
        const auto refused = [&](const IRCMessage& m) { return !files.keepsConversation(m.channel()); };
        // Copied only when something is left out.
        const bool filter = std::any_of(_state.cbegin(), _state.cend(), refused);
        QList<IRCMessage> kept;
        if (filter) {
            // The list in memory keeps the refused conversations; they are taken out of this copy
            // alone.
            kept = _state;
            kept.removeIf(refused);
        }
        const QList<IRCMessage>& stored = filter ? kept : _state;
        _scope.preferences().setString(kPreferenceKey, QString::fromUtf8(encodeStoredList(stored)));
    } catch (const std::exception& e) {
        WL_DEBUG(lcHistory) << "⚠️ [MessagesNotifier] Error guardando historial: " << e.what();
    }
}

// --- engine callbacks -------------------------------------------------------

void MessagesNotifier::_onMessage(const IRCMessage& received)
{
    const IRCMessage message = shownForm(received);
    // A line must queue behind those already waiting even when there is time for it, or it would
    // overtake them.
    if (!_intake.isEmpty() || !_budget->hasTime()) {
        _intake.append(message);
        _budget->wantMore();
        return;
    }
    // Lives until the function returns, so the work in _take is charged to the frame.
    FrameBudgetCharge charge(_budget);
    _take(message);
}

void MessagesNotifier::takeWaiting(bool all)
{
    // A reader told of a change may touch the list (and so ask for the
    // waiting lines) while they are being taken.
    if (_intake.isEmpty() || _taking)
        return;
    _taking = true;
    qsizetype done = 0;
    // The size is read again on each pass, since lines arriving meanwhile are appended to the
    // queue. Taken lines stay at its front until the loop ends, which keeps the index done valid.
    while (done < _intake.size() && (all || _budget->hasTime())) {
        FrameBudgetCharge charge(_budget);
        // A run of 0 or 1 goes through _take, which does the full search for a row to replace; two
        // or more are known to be new and share one insertion.
        if (const qsizetype run = _newRun(done); run > 1) {
            _appendRun(done, run);
            done += run;
        } else {
            _take(_intake.at(done));
            ++done;
        }
    }
    _intake.remove(0, done);
    _taking = false;
    if (!_intake.isEmpty())
        _budget->wantMore();
}

// Counts the lines from first on that are sure to become new rows. For waiting ids a, b, a it
// returns 2: the second a has to replace the first, which is possible once that one is in the
// list.
qsizetype MessagesNotifier::_newRun(qsizetype first) const
{
    const qsizetype end = std::min(_intake.size(), first + kIntakeRun);
    // Views of the waiting lines' own id bytes: they outlive this call.
    QSet<IdKey> ids;
    qsizetype at = first;
    for (; at < end; ++at) {
        const IRCMessage& m = _intake.at(at);
        if (isRawGiftLine(m.textBytes()) || m.isPending() || m.pendingId())
            break;
        // The run itself holds no pending lines, so this answer cannot change while the run is
        // being appended.
        if (_findEchoTarget(m))
            break;
        if (m.hasMessageId()) {
            const IdKey id = IdKey::view(m.idBytes());
            if (_byId.contains(id) || ids.contains(id))
                break;
            ids.insert(id);
        }
    }
    return at - first;
}

// The list must not be empty, since the signal would then announce rows 0 to -1; the callers check
// this.
void MessagesNotifier::_prepend(QList<IRCMessage> older)
{
    const qsizetype k = older.size();
    emit rowsAboutToBeInserted(0, int(k - 1));
    older.append(_state);
    _state = std::move(older);
    // Old positions stay valid: with _base 0 and three new rows, _base becomes -3, the new rows
    // take -3 to -1, and the former row 0 is now row 3, still at position 0.
    _base -= k;
    for (qsizetype i = 0; i < k; ++i)
        _indexAdd(_state.at(i), _base + i, true);
    emit rowsInserted();
}

void MessagesNotifier::_appendRun(qsizetype first, qsizetype count)
{
    const qsizetype row = _state.size();
    // One pair of signals, one trim and one save serve the whole run, which is the gain over
    // appending line by line.
    emit rowsAboutToBeInserted(int(row), int(row + count - 1));
    _state.reserve(row + count);
    for (qsizetype i = 0; i < count; ++i) {
        const IRCMessage& m = _intake.at(first + i);
        if (m.hasMessageId() && m.expiresAt())
            _expiringIds.insert(*m.messageId());
        _state.append(m);
        _indexAdd(m, _base + row + i, false);
    }
    emit rowsInserted();
    // Done after rowsInserted, so the removal signals do not fall inside the insertion pair.
    _trimToCap();
    emit changed();
    _armSave();
    // Read from the queue and not from the list, where trimming may have moved or dropped the
    // rows.
    for (qsizetype i = 0; i < count; ++i)
        _djDetector->processQuillonMessage(_intake.at(first + i));
}

void MessagesNotifier::_take(const IRCMessage& message)
{
    // shownForm has already turned the gift lines it can read into their shown form; one still raw
    // at this point is dropped.
    if (isRawGiftLine(message.textBytes()))
        return;

    // The row to replace is sought in a fixed order: by pending id, by that pending id as an
    // earlier message id, as the echo of a pending line, and last by the message's own id.
    std::optional<qsizetype> row;
    const auto pendingId = message.pendingId();
    // The id is looked up on the message's own UTF-8 bytes: an ordinary
    // incoming line is never decoded here.
    const bool hasId = message.hasMessageId();
    // A view into the message's bytes, valid while the message lives; _indexAdd makes an owning
    // copy for the index.
    const IdKey idKey = IdKey::view(message.idBytes());
    if (pendingId) {
        const IdKey pendingKey(*pendingId);
        row = _firstRow(_byPendingId, pendingKey);
        // A sent line that adopted the server's id names its old local id
        // as pending id: it takes the place of the entry with that id.
        if (!row && !(hasId && idKey == pendingKey))
            row = _firstRow(_byId, pendingKey);
    }
    if (!row && !message.isPending())
        row = _findEchoTarget(message);
    // A line delivered again under an id already held updates its row instead of appearing twice.
    if (!row && hasId)
        row = _firstRow(_byId, idKey);

    // Remembered because _onMessageRemoved is told the conversation and not which message went.
    if (hasId && message.expiresAt())
        _expiringIds.insert(*message.messageId());
    if (row) {
        _replaceAt(*row, message);
        return;
    }
    _append(message);
    // Only new lines go to the radio's live-DJ detector, never replacements.
    _djDetector->processQuillonMessage(message);
}

void MessagesNotifier::_replaceAt(qsizetype row, const IRCMessage& message)
{
    const qint64 pos = _base + row;
    // The old message supplies the keys to remove, so this has to come before it is overwritten.
    _indexRemove(_state.at(row), pos);
    _state[row] = message;
    // The position may lie between others with the same id, so it is added in sorted order and not
    // at the front.
    _indexAdd(message, pos, false);
    emit rowChanged(int(row));
    emit changed();
    _armSave();
}

// Past the cap, the oldest lines go, down to the trimmed size.
void MessagesNotifier::_trimToCap()
{
    if (_state.size() > kMaxMessages) {
        // Cutting below the cap leaves room for many more lines before the next trim. One row over
        // the cap drops kMaxMessages + 1 - kMessagesAfterTrim rows.
        const qsizetype drop = _state.size() - kMessagesAfterTrim;
        emit rowsAboutToBeRemoved(0, int(drop - 1));
        for (qsizetype i = 0; i < drop; ++i)
            _indexRemove(_state.at(i), _base + i);
        _state.remove(0, drop);
        // Keeps the remaining positions valid: after dropping 100 rows from _base 0, position 150
        // is row 50 with _base 100.
        _base += drop;
        emit rowsRemoved();
    }
}

void MessagesNotifier::_append(const IRCMessage& message)
{
    const qsizetype row = _state.size();
    emit rowsAboutToBeInserted(int(row), int(row));
    _state.append(message);
    _indexAdd(message, _base + row, false);
    emit rowsInserted();
    _trimToCap();
    emit changed();
    _armSave();
}

// The engine names just the conversation, so the remembered expiring ids are checked one by one
// against what it still holds there.
void MessagesNotifier::_onMessageRemoved(const QString& key)
{
    takeWaiting(true);
    if (_expiringIds.isEmpty())
        return;
    // May be null when the engine no longer has the conversation; its expiring messages are then
    // all removed.
    const IRCChannel* channel = _irc->channel(key);
    for (auto it = _expiringIds.begin(); it != _expiringIds.end();) {
        const std::optional<qsizetype> row = _firstRow(_byId, *it);
        // The row has already gone by trimming or clearing, so its id needs no more watching.
        if (!row) {
            it = _expiringIds.erase(it);
            continue;
        }
        const IRCMessage& message = _state.at(*row);
        if (message.channel().compare(key, Qt::CaseInsensitive) != 0
            || (channel && channel->indexOfMessageId(*it) >= 0)) {
            ++it;
            continue;
        }
        it = _expiringIds.erase(it);
        emit rowsAboutToBeRemoved(int(*row), int(*row));
        _state.removeAt(*row);
        // A row taken from the middle shifts those after it, which _base cannot express, so all
        // positions are worked out afresh.
        _rebuildIndex();
        emit rowsRemoved();
        emit changed();
        _armSave();
    }
}

void MessagesNotifier::_onPendingRemoved(const QString& conversation, const QString& pendingId)
{
    takeWaiting(true);
    Q_UNUSED(conversation);
    const auto it = _byPendingId.constFind(pendingId);
    if (it == _byPendingId.cend())
        return;
    std::optional<qsizetype> row;
    // A confirmed line can keep its pending id, so the id alone is not enough: the first row still
    // pending is removed and confirmed ones stay.
    for (qint64 pos : *it) {
        if (_state.at(pos - _base).isPending()) {
            row = pos - _base;
            break;
        }
    }
    if (!row)
        return;
    emit rowsAboutToBeRemoved(int(*row), int(*row));
    _state.removeAt(*row);
    _rebuildIndex();
    emit rowsRemoved();
    emit changed();
    _armSave();
}

void MessagesNotifier::_onChathistory(const QString& target, const QList<IRCMessage>& messages)
{
    takeWaiting(true);
    const QString name = target.toLower();
    // Released before the page is looked at, so that an empty reply also ends the loading mark.
    _historyInFlight.remove(name);
    _guardTokens.remove(name);
    _loading->unmark(name);

    QList<IRCMessage> fresh;
    for (const IRCMessage& m : messages) {
        const auto id = m.messageId();
        // A line without an id cannot be recognised here and counts as new.
        if (!id || !_byId.contains(*id))
            fresh.append(shownForm(m));
    }
    if (fresh.isEmpty()) {
        // A page with nothing new means there is no further to go; loadOlderHistory then stops
        // asking until resetHistoryState.
        _historyExhausted.insert(name);
        return;
    }
    std::stable_sort(fresh.begin(), fresh.end(), byTime);
    // The page goes in front of all conversations, so the list as a whole is not in time order.
    // loadOlderHistory and encodeStoredList therefore compare times themselves.
    _prepend(std::move(fresh));
    emit changed(); // the stored copy catches up at the next save
}

// --- server history on demand -----------------------------------------------

void MessagesNotifier::loadOlderHistory(const QString& conversation)
{
    if (!_irc || !_irc->hasCap(kChathistoryCap))
        return;
    const QString name = conversation.toLower();
    if (_historyInFlight.contains(name) || _historyExhausted.contains(name))
        return;
    // Points into the list and is used before anything can change it; the id is copied out below.
    const IRCMessage* oldest = nullptr;
    for (const IRCMessage& m : std::as_const(_state)) {
        if ((!oldest || m.time() < oldest->time()) && m.channel().compare(name, Qt::CaseInsensitive) == 0)
            oldest = &m;
    }
    const auto id = oldest ? oldest->messageId() : std::nullopt;
    // With no line held, or an oldest one without an id, there is no point to page back from, so
    // the conversation is not tried again.
    if (!id) {
        _historyExhausted.insert(name);
        return;
    }
    _historyInFlight.insert(name);
    _loading->mark(name);
    // Tells requests apart: if request 1 is answered and request 2 starts before the first timer
    // fires, that timer finds token 2 and leaves the newer request alone.
    const quint64 token = ++_nextGuardToken;
    _guardTokens.insert(name, token);
    _scope.time().singleShot(kHistoryGuardMs, this, [this, name, token] {
        if (_guardTokens.value(name) != token || !_historyInFlight.contains(name))
            return;
        _guardTokens.remove(name);
        _historyInFlight.remove(name);
        _loading->unmark(name);
    });
    // Asked last, so that a reply arriving during the call already finds the marks it has to
    // clear.
    _irc->requestHistory(conversation, *id);
}

void MessagesNotifier::ensureInitialHistory(const QString& channel)
{
    if (!_irc || !_irc->hasCap(kChathistoryCap))
        return;
    const QString name = channel.toLower();
    if (_initialHistoryRequested.contains(name) || _historyInFlight.contains(name))
        return;
    // Noted when asking and not on the reply, so a conversation asks once until resetHistoryState,
    // whatever comes back. The in-flight mark also holds back loadOlderHistory meanwhile.
    _initialHistoryRequested.insert(name);
    _historyInFlight.insert(name);
    _irc->requestHistory(channel, std::nullopt);
}

// --- clearing one channel --------------------------------------------------

std::optional<QString> MessagesNotifier::clearChannelHistory(const QString& channel)
{
    takeWaiting(true);
    const QString name = channel.toLower();
    _removeWhere([&](const IRCMessage& m) { return m.channel().toLower() == name; });
    std::optional<QString> failure;
    try {
        // Touches the current server's files alone, unlike clearPrivateHistory, which goes through
        // all servers.
        if (const auto server = _irc ? _irc->currentServer() : std::nullopt) {
            ChatHistoryService& files = _scope.chatHistory();
            files.deleteChannelHistory(channel, *server);
            // The engine files a channel under its lower-cased name; a
            // name given in another case must not leave that file behind.
            if (name != channel)
                files.deleteChannelHistory(name, *server);
        }
    } catch (const std::exception& e) {
        // Returned to the caller, which thus learns that the files may remain although the list is
        // already cleared.
        failure = QString::fromUtf8(e.what());
        WL_DEBUG(lcHistory) << "⚠️ [MessagesNotifier] Error borrando historial del canal: " << e.what();
    }
    _saveHistory();
    return failure;
}

// --- clearing one private conversation ---------------------------------------

std::optional<QString> MessagesNotifier::clearPrivateHistory(const QString& nick)
{
    // A blank nick removes nothing and is reported as no failure.
    if (nick.trimmed().isEmpty())
        return std::nullopt;
    takeWaiting(true);
    const QString types = chanTypes();
    _removeWhere([&](const IRCMessage& m) {
        return !irc::isChannelName(m.channel(), types) && m.channel().compare(nick, Qt::CaseInsensitive) == 0;
    });
    std::optional<QString> failure;
    try {
        // Every server's files: the conversation may have been held on any
        // of them, and none need be connected now.
        ChatHistoryService& files = _scope.chatHistory();
        QStringList stayed;
        // A server whose files could not be deleted is noted and the rest are still tried, so one
        // failure does not spare the others; the names are joined into one message.
        for (const QString& server : files.serverKeys())
            if (!files.deletePrivateHistory(nick, server, types))
                stayed << server;
        if (!stayed.isEmpty())
            failure = QStringLiteral("no se pudo eliminar el historial guardado de ") + stayed.join(QStringLiteral(", "));
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (failure)
        WL_DEBUG(lcHistory) << "⚠️ [MessagesNotifier] Error borrando historial privado: " << *failure;
    _saveHistory();
    return failure;
}

// --- position index ---------------------------------------------------------

void MessagesNotifier::_indexAdd(const IRCMessage& m, qint64 pos, bool front)
{
    // One probe of the index: the owning copy of the key stays there when
    // the id is new (nearly every line) and goes when it is known.
    auto add = [&](MessagesNotifier::IdIndex& index, const IdKey& key) {
        Rows& list = index[IdKey::copyOf(key)];
        // At the front the position is below all others. Elsewhere it is usually the highest and
        // is appended: 12 goes to the end of 3, 9, while 5 is sorted in to give 3, 5, 9.
        if (front)
            list.insert(list.begin(), pos);
        else if (list.isEmpty() || list.last() < pos)
            list.append(pos);
        else
            sortedInsert(list, pos);
    };
    if (m.hasMessageId())
        add(_byId, IdKey::view(m.idBytes()));
    if (const auto pid = m.pendingId())
        add(_byPendingId, IdKey(*pid));
    if (m.isPending())
        _pendingRows.insert(pos);
}

// Must be given the message as it was indexed and the position it had then, as its ids are the
// keys looked up.
void MessagesNotifier::_indexRemove(const IRCMessage& m, qint64 pos)
{
    if (m.hasMessageId())
        removeFrom(_byId, IdKey::view(m.idBytes()), pos);
    if (const auto pid = m.pendingId())
        removeFrom(_byPendingId, IdKey(*pid), pos);
    if (m.isPending())
        _pendingRows.erase(pos);
}

void MessagesNotifier::_rebuildIndex()
{
    // Positions equal row numbers again after this, so positions taken earlier are no longer
    // valid.
    _base = 0;
    _byId.clear();
    _byPendingId.clear();
    _pendingRows.clear();
    _byId.reserve(_state.size());
    for (qsizetype i = 0; i < _state.size(); ++i)
        _indexAdd(_state.at(i), i, false);
}

std::optional<qsizetype> MessagesNotifier::_firstRow(const MessagesNotifier::IdIndex& index, const IdKey& key) const
{
    const auto it = index.constFind(key);
    if (it == index.cend() || it->isEmpty())
        return std::nullopt;
    // The lowest position is the oldest row with that id. Position -2 with _base -3 is row 1.
    return it->first() - _base;
}

std::optional<qsizetype> MessagesNotifier::_findEchoTarget(const IRCMessage& incoming) const
{
    // With nothing pending, the usual case, the text of the incoming line is not decoded at all.
    if (_pendingRows.empty())
        return std::nullopt;
    const QString text = incoming.message().trimmed();
    for (qint64 pos : _pendingRows) {
        const IRCMessage& m = _state.at(pos - _base);
        // The nick must match exactly, the conversation apart from letter case.
        if (m.nick() != incoming.nick() || m.channel().compare(incoming.channel(), Qt::CaseInsensitive) != 0)
            continue;
        // Whole seconds apart, truncated: under 5 s means under 5000 ms.
        const qint64 distance = std::abs(incoming.time() - m.time());
        // The distance has no sign, so the server's clock may be ahead or behind. With a 5000 ms
        // window, 4999 ms gives 4 and passes, 5000 ms gives 5 and does not.
        if (distance / 1000 >= kEchoWindowMs / 1000)
            continue;
        if (m.message().trimmed() == text)
            return pos - _base;
    }
    return std::nullopt;
}

// --- stored form ------------------------------------------------------------

QString MessagesNotifier::messageKey(const IRCMessage& message)
{
    // The id alone identifies a line. Without one the key is put together, as in "#a_bob_hi_1000",
    // so equal text sent at another time stays a separate line.
    if (const auto id = message.messageId())
        return *id;
    return message.channel() + QLatin1Char('_') + message.nick() + QLatin1Char('_') + message.message() + QLatin1Char('_')
        + QString::number(message.time());
}

std::optional<QList<IRCMessage>> MessagesNotifier::decodeStoredList(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // The stored form is read by the one-pass reader; text it does not take
    // (written by hand, damaged, an older shape) goes the general way, which
    // gives the same list wherever both apply.
    std::optional<QList<IRCMessage>> parsed = decodeStoredMessages(utf8);
    if (!parsed) {
        QJsonParseError error {};
        const QJsonDocument doc = QJsonDocument::fromJson(utf8, &error);
        // Nothing is returned instead of an empty list, so the callers leave the messages in
        // memory alone.
        if (error.error != QJsonParseError::NoError || !doc.isArray())
            return std::nullopt;
        const QJsonArray array = doc.array();
        QList<IRCMessage> all;
        all.reserve(array.size());
        for (const QJsonValue& v : array) {
            // One unusable entry rejects the whole text, not just itself.
            if (!v.isObject())
                return std::nullopt;
            auto m = IRCMessage::fromJson(v.toObject());
            if (!m)
                return std::nullopt;
            all.append(std::move(*m));
        }
        parsed = std::move(all);
    }
    QList<IRCMessage> out;
    out.reserve(parsed->size());
    QSet<QString> seen;
    seen.reserve(parsed->size());
    for (IRCMessage& m : *parsed) {
        // Worked out before the message is moved away. Of several lines with the same key the
        // first is kept, in its place.
        const QString key = messageKey(m);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        out.append(std::move(m));
    }
    return out;
}

QByteArray MessagesNotifier::encodeStoredList(const QList<IRCMessage>& messages)
{
    // Maps a lower-cased conversation name to its place in groups. A number is kept and not a
    // pointer, because the vector moves its elements as it grows.
    QHash<QString, qsizetype> groupOf;
    std::vector<QList<IRCMessage>> groups;
    for (const IRCMessage& m : messages) {
        const QString name = m.channel().toLower();
        auto it = groupOf.constFind(name);
        if (it == groupOf.cend()) {
            it = groupOf.insert(name, qsizetype(groups.size()));
            groups.emplace_back();
        }
        groups[size_t(*it)].append(m);
    }
    QByteArray out;
    // A rough size per message to spare regrowth; longer output still fits.
    out.reserve(messages.size() * 400);
    out.append('[');
    bool first = true;
    for (QList<IRCMessage>& group : groups) {
        // Needed before the cut below, because history pages put in front leave the list out of
        // time order.
        std::stable_sort(group.begin(), group.end(), byTime);
        // Keeps the newest lines of each conversation: a group of n starts at n -
        // kStoredPerConversation, or at 0 when it is smaller. A busy conversation thus cannot push
        // a quiet one out of the store.
        const qsizetype start = std::max<qsizetype>(0, group.size() - kStoredPerConversation);
        for (qsizetype i = start; i < group.size(); ++i) {
            if (!first)
                out.append(',');
            first = false;
            group.at(i).toJson().writeTo(out);
        }
    }
    out.append(']');
    return out;
}
