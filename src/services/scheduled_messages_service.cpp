/*
 * Messages written for later live in one list, and beside it each is tracked by id, either with an
 * armed timer or in the set of those waiting for their conversation. A timer that comes due leads
 * through _onTimer() to _sendScheduledMessage(), which offers the text to onSend; _afterSent()
 * then removes the message or moves it to its next time, while a refusal marks it as waiting.
 * _retryWaiting() offers waiting messages again, prompted by engine events and by a repeating
 * tick. Because a message can be cancelled between two steps, timers and retries carry only the id
 * and look it up in the list again.
 */
#include "services/scheduled_messages_service.h"

#include "platform/preference_store.h"
#include "services/irc/irc_service.h"
#include "utils/log_categories.h"
#include "utils/ordered_json.h"
#include "utils/time_source.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>

namespace {

// Longest repetition interval honoured; keeps the next time far from overflow.
constexpr qint64 kMaxIntervalSeconds = 100LL * 365 * 24 * 60 * 60;

// A JSON number without a fractional part that fits a qint64.
std::optional<qint64> integerOf(const QJsonValue& v)
{
    // A missing key is not a number either, so it also gives none.
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // Up to this bound, just under 2^53, a double holds every whole number exactly, so the
    // conversion loses nothing. 1.5 differs from its floor and is refused.
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e15)
        return std::nullopt;
    return qint64(d);
}

QString errorText(const std::exception_ptr& e)
{
    // An exception_ptr can only be inspected by rethrowing it. A null one, or an exception not
    // derived from std::exception, ends at the general text below.
    try {
        if (e)
            std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return QString::fromUtf8(ex.what());
    } catch (...) {
    }
    return QStringLiteral("error desconocido");
}

} // namespace

// --- ScheduledMessage ----------------------------------------------------

ScheduledMessage::ScheduledMessage(QString id, QString channel, QString message, qint64 scheduledTime,
                                   bool isRecurring, std::optional<qint64> recurrenceInterval,
                                   std::optional<int> maxRecurrences, int currentRecurrences)
    : _id(std::move(id))
    , _channel(std::move(channel))
    , _message(std::move(message))
    , _scheduledTime(scheduledTime)
    , _isRecurring(isRecurring)
    , _recurrenceInterval(recurrenceInterval)
    , _maxRecurrences(maxRecurrences)
    , _currentRecurrences(currentRecurrences)
{
}

// Without a count the copy keeps the old one; that is how a missed time is passed over without
// using up a repetition.
ScheduledMessage ScheduledMessage::copyWith(qint64 scheduledTime, std::optional<int> currentRecurrences) const
{
    ScheduledMessage copy = *this;
    copy._scheduledTime = scheduledTime;
    if (currentRecurrences)
        copy._currentRecurrences = *currentRecurrences;
    return copy;
}

OrderedJson ScheduledMessage::toJson() const
{
    OrderedJson o = OrderedJson::object();
    o.insert(QStringLiteral("id"), _id);
    o.insert(QStringLiteral("channel"), _channel);
    o.insert(QStringLiteral("message"), _message);
    o.insert(QStringLiteral("scheduledTime"), _scheduledTime);
    o.insert(QStringLiteral("isRecurring"), _isRecurring);
    // The key is written even when there is no value. fromJson() reads back as none whatever is
    // not a whole number.
    o.insert(QStringLiteral("recurrenceInterval"), _recurrenceInterval ? OrderedJson(*_recurrenceInterval) : OrderedJson());
    o.insert(QStringLiteral("maxRecurrences"), _maxRecurrences ? OrderedJson(*_maxRecurrences) : OrderedJson());
    o.insert(QStringLiteral("currentRecurrences"), _currentRecurrences);
    return o;
}

std::optional<ScheduledMessage> ScheduledMessage::fromJson(const QJsonObject& json)
{
    const QJsonValue id = json.value(QStringLiteral("id"));
    const QJsonValue channel = json.value(QStringLiteral("channel"));
    const QJsonValue message = json.value(QStringLiteral("message"));
    const std::optional<qint64> time = integerOf(json.value(QStringLiteral("scheduledTime")));
    // Only these four are required; the fields below fall back to a single sending when they are
    // missing or of the wrong type.
    if (!id.isString() || !channel.isString() || !message.isString() || !time)
        return std::nullopt;

    const QJsonValue recurring = json.value(QStringLiteral("isRecurring"));
    const std::optional<qint64> interval = integerOf(json.value(QStringLiteral("recurrenceInterval")));
    const std::optional<qint64> max = integerOf(json.value(QStringLiteral("maxRecurrences")));
    const std::optional<qint64> count = integerOf(json.value(QStringLiteral("currentRecurrences")));

    std::optional<int> maxRecurrences;
    // Clamping before the cast keeps a large stored number from wrapping: 3000000000 becomes
    // INT_MAX. A negative limit stays negative and counts as already reached.
    if (max)
        maxRecurrences = int(std::clamp<qint64>(*max, -1, INT_MAX));
    return ScheduledMessage(id.toString(), channel.toString(), message.toString(), *time,
                            recurring.isBool() && recurring.toBool(), interval, maxRecurrences,
                            count ? int(std::clamp<qint64>(*count, 0, INT_MAX)) : 0);
}

// --- ScheduledMessagesService ----------------------------------------------

ScheduledMessagesService::ScheduledMessagesService(PreferenceStore& preferences, TimeSource& time,
                                                   IRCService* engine, QObject* parent)
    : QObject(parent)
    , _preferences(preferences)
    , _time(time)
    , _hasEngine(engine != nullptr)
    , _engine(engine)
{
    if (_engine) {
        // A new connection or a join changes which conversations can take a
        // waiting message; the send itself happens on the next turn, outside
        // the engine's fan-out.
        _connectionHandle = _engine->addConnectionListener([this] { _queueRetry(); }, this);
        _userListHandle = _engine->addUserListListener([this](const QString&) { _queueRetry(); }, this);
    }
    // onSend is still empty while the constructor runs. An overdue message is therefore only
    // marked as waiting here and offered on a later turn; the owner has to set onSend before then,
    // or the message is consumed without being sent.
    _loadMessages();
    _scheduleAllMessages();
}

ScheduledMessagesService::~ScheduledMessagesService()
{
    // The engine outlives the chat screens: their services leave its lists
    // as they found them.
    if (_engine) {
        _engine->removeConnectionListener(_connectionHandle);
        _engine->removeUserListListener(_userListHandle);
    }
}

ScheduledMessagesService::SendCallback ScheduledMessagesService::sendThrough(IRCService& engine)
{
    // The callback may outlive the engine: a message falling due then is
    // refused and kept, not sent through a dead object.
    return [engine = QPointer<IRCService>(&engine)](const QString& conversation, const QString& text) {
        if (!engine)
            return false;
        if (engine->isChannelName(conversation))
            return engine->sendMessage(conversation, text);
        return engine->sendPrivateMessage(conversation, text);
    };
}

ScheduledMessagesService::ScheduleResult ScheduledMessagesService::scheduleMessage(
    const QString& channel, const QString& message, qint64 scheduledTime, bool isRecurring,
    std::optional<qint64> recurrenceInterval, std::optional<int> maxRecurrences)
{
    // Trimming serves the checks only; the conversation and text are stored as given. The first
    // check that fails decides the error.
    if (channel.trimmed().isEmpty())
        return { QString(), kNoConversationError };
    if (message.trimmed().isEmpty())
        return { QString(), kEmptyMessageError };
    // A time equal to now is accepted and arms a timer with no delay.
    if (scheduledTime < _time.nowMs())
        return { QString(), kPastTimeError };
    // A repeating message without an interval passes this check and is sent once, since no next
    // time can be worked out for it.
    if (isRecurring && recurrenceInterval && *recurrenceInterval < 1)
        return { QString(), kBadIntervalError };

    // A message that does not repeat drops any interval and limit passed in, so the stored entry
    // carries no unused settings.
    const ScheduledMessage created(_newId(), channel, message, scheduledTime, isRecurring,
                                   isRecurring ? recurrenceInterval : std::nullopt,
                                   isRecurring ? maxRecurrences : std::nullopt, 0);
    // The message must be in the list before it is armed, because the timer knows only its id and
    // finds the rest there.
    _scheduledMessages.append(created);
    _saveMessages();
    _scheduleMessage(created);
    return { created.id(), QString() };
}

bool ScheduledMessagesService::cancelScheduledMessage(const QString& id)
{
    // The timer and the waiting mark are cleared even when the list holds no such message, so
    // nothing is left behind for an id that is already gone.
    _dropTimer(id);
    _waiting.remove(id);
    const qsizetype before = _scheduledMessages.size();
    _scheduledMessages.removeIf([&](const ScheduledMessage& m) { return m.id() == id; });
    _updateRetryTick();
    if (_scheduledMessages.size() == before)
        return false;
    // The store is written only when something was removed.
    _saveMessages();
    return true;
}

void ScheduledMessagesService::clearAllScheduledMessages()
{
    // _dropTimer() erases the entry it is given, so the loop takes the first one until the map is
    // empty instead of iterating over it.
    while (!timers.empty())
        _dropTimer(timers.begin()->first);
    _scheduledMessages.clear();
    _waiting.clear();
    _updateRetryTick();
    _saveMessages();
}

QList<ScheduledMessage> ScheduledMessagesService::getScheduledMessagesForChannel(const QString& channel) const
{
    QList<ScheduledMessage> out;
    for (const ScheduledMessage& m : _scheduledMessages)
        if (m.channel() == channel)
            out.append(m);
    return out;
}

void ScheduledMessagesService::dispose()
{
    // Set first, so that whatever still runs from here on finds the service closed and arms
    // nothing.
    _disposed = true;
    while (!timers.empty())
        _dropTimer(timers.begin()->first);
    // The messages themselves stay in the list. A one-time message that was waiting keeps its past
    // time, so the next service to load it puts it back among the waiting ones.
    _waiting.clear();
    if (_retryTick)
        _retryTick->stop();
}

QStringList ScheduledMessagesService::armedIds() const
{
    QStringList out;
    // The map is sorted, so the ids come out in key order, not in list order.
    for (const auto& [id, timer] : timers)
        if (timer && timer->isActive())
            out.append(id);
    return out;
}

QStringList ScheduledMessagesService::waitingIds() const
{
    QStringList out;
    // Going through the list gives a stable order, which the set of waiting ids does not have.
    for (const ScheduledMessage& m : _scheduledMessages)
        if (_waiting.contains(m.id()) && !out.contains(m.id()))
            out.append(m.id());
    return out;
}

// --- storage ---------------------------------------------------------------

void ScheduledMessagesService::_loadMessages()
{
    std::optional<QString> text;
    try {
        text = _preferences.getString(storageKey);
    } catch (...) {
        WL_DEBUG(lcServices) << "⚠️ [ScheduledMessagesService] Error cargando mensajes: "
                             << errorText(std::current_exception());
        return;
    }
    // Nothing stored yet is the normal first start and leaves the list empty without a log line.
    if (!text || text->isEmpty())
        return;

    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) {
        WL_DEBUG(lcServices) << "⚠️ [ScheduledMessagesService] Error cargando mensajes: "
                             << (error.error != QJsonParseError::NoError ? error.errorString()
                                                                         : QStringLiteral("no es una lista"));
        return;
    }

    // One damaged entry does not cost the user the others.
    _scheduledMessages.clear();
    QSet<QString> seen;
    const QJsonArray array = doc.array();
    for (qsizetype i = 0; i < array.size(); ++i) {
        const std::optional<ScheduledMessage> m
            = array.at(i).isObject() ? ScheduledMessage::fromJson(array.at(i).toObject()) : std::nullopt;
        if (!m) {
            WL_DEBUG(lcServices) << "⚠️ [ScheduledMessagesService] Error cargando mensajes: entrada " << i
                                 << " no válida, se omite";
            continue;
        }
        // Timers are kept per id, so a second entry with the same id could
        // never fire.
        if (seen.contains(m->id())) {
            WL_DEBUG(lcServices) << "⚠️ [ScheduledMessagesService] Error cargando mensajes: id repetido "
                                 << m->id() << ", se omite";
            continue;
        }
        seen.insert(m->id());
        // Loading does not rewrite the store; entries skipped above disappear from it at the next
        // save.
        _scheduledMessages.append(*m);
    }
}

void ScheduledMessagesService::_saveMessages()
{
    // Each save writes the whole list. A failure is only logged: the messages keep running from
    // memory, and the next successful save stores them all.
    OrderedJson array = OrderedJson::array();
    for (const ScheduledMessage& m : _scheduledMessages)
        array.append(m.toJson());
    try {
        _preferences.setString(storageKey, QString::fromUtf8(array.toJson()));
    } catch (...) {
        WL_DEBUG(lcServices) << "⚠️ [ScheduledMessagesService] Error guardando mensajes: "
                             << errorText(std::current_exception());
    }
}

// --- arming and firing -------------------------------------------------------

void ScheduledMessagesService::_scheduleAllMessages()
{
    // Arming an overdue repeating message replaces its entry in the list, so the loop reads from a
    // copy.
    const QList<ScheduledMessage> snapshot = _scheduledMessages;
    for (const ScheduledMessage& m : snapshot)
        _scheduleMessage(m);
}

void ScheduledMessagesService::_scheduleMessage(const ScheduledMessage& message)
{
    // After dispose() a message can still be added and stored, but no timer is armed for it.
    if (_disposed)
        return;
    const qint64 now = _time.nowMs();
    if (message.scheduledTime() >= now) {
        _armTimer(message.id(), message.scheduledTime() - now);
        return;
    }

    // The time passed while nothing ran. A repeating message moves on to its
    // next time without counting a sending; one without a further time is
    // still owed once and goes out when its conversation can take it.
    const std::optional<qint64> next = message.isRecurring() ? _calculateNextRecurrence(message) : std::nullopt;
    if (!next) {
        _wait(message.id());
        _queueRetry();
        return;
    }
    // The next time counts from now, not from the missed one, and missed sendings are not made up.
    // With an interval of 3600 s, a message due at 10:00 and found at 12:20 moves to 13:20.
    const ScheduledMessage moved = message.copyWith(*next);
    const int index = _indexOf(message.id());
    if (index >= 0)
        _scheduledMessages[index] = moved;
    // The new time lies at least a second ahead, so this call takes the arming branch above.
    _scheduleMessage(moved);
}

void ScheduledMessagesService::_armTimer(const QString& id, qint64 delayMs)
{
    if (_disposed)
        return;
    // An id has at most one timer; arming it again replaces the old one.
    _dropTimer(id);
    std::unique_ptr<Timer> timer = _time.createTimer();
    timer->setSingleShot(true);
    timer->setCallback([this, id] { _onTimer(id); });
    // A wait of 60 hours runs as steps of 24, 24 and 12 hours, with _onTimer() working out the
    // rest after each. The lower bound turns a negative delay into an immediate one.
    timer->start(std::clamp<qint64>(delayMs, 0, kMaxTimerStepMs));
    timers[id] = std::move(timer);
}

void ScheduledMessagesService::_onTimer(const QString& id)
{
    if (_disposed)
        return;
    const int index = _indexOf(id);
    // The message is gone, so only its timer is left to clear.
    if (index < 0) {
        _dropTimer(id);
        return;
    }
    // Long delays run in steps, and the wall clock may have been set back:
    // fire only once the scheduled time has really come.
    const qint64 remaining = _scheduledMessages.at(index).scheduledTime() - _time.nowMs();
    if (remaining > 0) {
        _armTimer(id, remaining);
        return;
    }
    // The timer is dropped before sending, because a repeating message arms a new one under the
    // same id. `id` may belong to the callback now running, which stays alive in _retired.
    _dropTimer(id);
    _sendScheduledMessage(id);
}

void ScheduledMessagesService::_sendScheduledMessage(const QString& id)
{
    const int index = _indexOf(id);
    if (index < 0) {
        _waiting.remove(id);
        return;
    }
    // A copy, because onSend is outside code and may change the list while it runs.
    const ScheduledMessage message = _scheduledMessages.at(index);
    // With no callback set the message skips this block and counts as sent.
    if (onSend) {
        bool taken = false;
        // While this is set _retryWaiting() does nothing, so a retry that runs from inside onSend
        // cannot offer the same message a second time.
        _delivering = true;
        try {
            taken = onSend(message.channel(), message.message());
        } catch (...) {
            // An exception counts as a refusal, so the message is kept.
            taken = false;
        }
        _delivering = false;
        if (!taken) {
            // Refused (not connected, conversation not joined): it stays
            // listed and is offered again when the conversation is ready.
            _wait(id);
            return;
        }
    }
    // The mark goes before _afterSent(), which may arm the message for its next time; left in
    // place, it would make the next retry send a repetition early.
    _waiting.remove(id);
    _afterSent(message);
    // Cancelling updates the tick itself, but a message that repeats does not pass through there.
    _updateRetryTick();
}

void ScheduledMessagesService::_afterSent(const ScheduledMessage& message)
{
    const std::optional<qint64> next = message.isRecurring() ? _calculateNextRecurrence(message) : std::nullopt;
    // A single message, or one that has used up its repetitions, is finished: cancelling removes
    // it and saves the list.
    if (!next) {
        cancelScheduledMessage(message.id());
        return;
    }
    const ScheduledMessage copy = message.copyWith(*next, message.currentRecurrences() + 1);
    const int index = _indexOf(message.id());
    // The message was cancelled while onSend ran, so it must not come back.
    if (index < 0)
        return;
    _scheduledMessages[index] = copy;
    // The raised count is saved before the next timer is armed, so a restart does not grant the
    // repetition again.
    _saveMessages();
    _scheduleMessage(copy);
}

std::optional<qint64> ScheduledMessagesService::_calculateNextRecurrence(const ScheduledMessage& message) const
{
    if (!message.isRecurring() || !message.recurrenceInterval())
        return std::nullopt;
    // An interval under a second (only a damaged store holds one) would
    // repeat without pause.
    if (*message.recurrenceInterval() < 1)
        return std::nullopt;
    // The first sending is not counted as a repetition. With a limit of 2 the message goes out at
    // counts 0, 1 and 2, and after the third sending there is no next time.
    if (message.maxRecurrences() && message.currentRecurrences() >= *message.maxRecurrences())
        return std::nullopt;
    // Seconds become milliseconds here. The cap is 3153600000 s, so the product stays near 3.2e12,
    // far inside a qint64. Counting from now means that a late sending shifts all later ones.
    return _time.nowMs() + std::min(*message.recurrenceInterval(), kMaxIntervalSeconds) * 1000;
}

// --- waiting messages --------------------------------------------------------

void ScheduledMessagesService::_wait(const QString& id)
{
    _waiting.insert(id);
    _updateRetryTick();
}

void ScheduledMessagesService::_queueRetry()
{
    // Several engine events in one turn lead to a single retry.
    if (_disposed || _waiting.isEmpty() || _retryQueued)
        return;
    _retryQueued = true;
    _time.singleShot(0, this, [this] { _retryWaiting(); });
}

void ScheduledMessagesService::_retryWaiting()
{
    // Cleared before the early return, so that a retry skipped here does not block later ones.
    _retryQueued = false;
    if (_disposed || _delivering)
        return;
    // The ids are collected first, in list order, because each sending may change both the list
    // and the waiting set.
    QStringList ids;
    for (const ScheduledMessage& m : _scheduledMessages)
        if (_waiting.contains(m.id()))
            ids.append(m.id());
    for (const QString& id : ids) {
        if (_disposed)
            return;
        // An earlier sending in this loop may have led to this message being removed.
        const int index = _indexOf(id);
        if (index < 0) {
            _waiting.remove(id);
            continue;
        }
        // A message whose conversation is not ready keeps waiting without a call to onSend.
        if (_conversationReady(_scheduledMessages.at(index).channel()))
            _sendScheduledMessage(id);
    }
    _updateRetryTick();
}

bool ScheduledMessagesService::_conversationReady(const QString& conversation) const
{
    // _engine is null both when no engine was given and when it has ended, so _hasEngine tells the
    // two apart. Without an engine onSend alone decides; once a given engine has ended, nothing is
    // ready.
    if (!_hasEngine)
        return true;
    if (!_engine || !_engine->isReadyToSend())
        return false;
    // A channel must be joined first; for a private conversation it is enough that the engine can
    // send.
    if (_engine->isChannelName(conversation))
        return _engine->isChannelJoined(conversation);
    return true;
}

void ScheduledMessagesService::_updateRetryTick()
{
    const bool needed = !_disposed && !_waiting.isEmpty();
    if (!needed) {
        // The tick is stopped but not destroyed, since this may be running inside its own callback
        // through _retryWaiting().
        if (_retryTick)
            _retryTick->stop();
        return;
    }
    if (!_retryTick) {
        _retryTick = _time.createTimer();
        _retryTick->setSingleShot(false);
        _retryTick->setCallback([this] { _retryWaiting(); });
    }
    // A running tick is left alone; restarting it on each call would push the next retry back
    // every time another message starts to wait.
    if (!_retryTick->isActive())
        _retryTick->start(kRetryIntervalMs);
}

// --- helpers -------------------------------------------------------------------

void ScheduledMessagesService::_dropTimer(const QString& id)
{
    auto it = timers.find(id);
    if (it == timers.end())
        return;
    // The timer may be the one whose callback is running right now, so it
    // is only stopped here and released on the next turn.
    it->second->stop();
    _retired.push_back(std::move(it->second));
    // `id` may refer to the key erased here, as it does when the whole map is emptied, so it must
    // not be used after this line.
    timers.erase(it);
    // One release serves all timers dropped in the same turn.
    if (!_releaseQueued) {
        _releaseQueued = true;
        _time.singleShot(0, this, [this] {
            _releaseQueued = false;
            _retired.clear();
        });
    }
}

// The position holds only until the list next changes, so callers look it up again after running
// outside code.
int ScheduledMessagesService::_indexOf(const QString& id) const
{
    for (qsizetype i = 0; i < _scheduledMessages.size(); ++i)
        if (_scheduledMessages.at(i).id() == id)
            return int(i);
    return -1;
}

QString ScheduledMessagesService::_newId() const
{
    // The creation time names the message; two made within the same
    // millisecond get a counter so that no id is ever shared.
    const QString base = QStringLiteral("scheduled_") + QString::number(_time.nowMs());
    QString id = base;
    // Three messages made at millisecond 1000 get scheduled_1000, scheduled_1000_2 and
    // scheduled_1000_3. Only ids now in the list are compared.
    for (int n = 2; _indexOf(id) >= 0; ++n)
        id = base + QLatin1Char('_') + QString::number(n);
    return id;
}
