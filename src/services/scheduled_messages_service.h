#pragma once

#include "app_export.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class IRCService;
class PreferenceStore;
class Timer;
class TimeSource;
class OrderedJson;

// A message the user wrote now to be sent later to one conversation, once or
// repeatedly. Immutable; times are milliseconds since the epoch (UTC).
class APP_EXPORT ScheduledMessage {
public:
    ScheduledMessage() = default;
    ScheduledMessage(QString id, QString channel, QString message, qint64 scheduledTime, bool isRecurring = false,
                     std::optional<qint64> recurrenceInterval = std::nullopt,
                     std::optional<int> maxRecurrences = std::nullopt, int currentRecurrences = 0);

    const QString& id() const { return _id; }
    // The conversation as the chat screen names it: "#channel" or a peer nick.
    const QString& channel() const { return _channel; }
    const QString& message() const { return _message; }
    qint64 scheduledTime() const { return _scheduledTime; }
    bool isRecurring() const { return _isRecurring; }
    // Whole seconds between two sendings; none sends once.
    std::optional<qint64> recurrenceInterval() const { return _recurrenceInterval; }
    // Repetitions after the first sending; none repeats until cancelled.
    std::optional<int> maxRecurrences() const { return _maxRecurrences; }
    // Repetitions already sent.
    int currentRecurrences() const { return _currentRecurrences; }

    ScheduledMessage copyWith(qint64 scheduledTime, std::optional<int> currentRecurrences = std::nullopt) const;

    // The eight keys, always, in their stored order.
    OrderedJson toJson() const;
    // None when "id", "channel" or "message" is not a string or
    // "scheduledTime" is not an integer.
    static std::optional<ScheduledMessage> fromJson(const QJsonObject& json);

    bool operator==(const ScheduledMessage&) const = default;

private:
    QString _id;
    QString _channel;
    QString _message;
    qint64 _scheduledTime = 0;
    bool _isRecurring = false;
    std::optional<qint64> _recurrenceInterval;
    std::optional<int> _maxRecurrences;
    int _currentRecurrences = 0;
};

// The chat screen's scheduled sends: keeps the list under the preference key
// "scheduled_messages", arms one timer per message and hands a message that
// falls due to `onSend`. One service per chat screen; dispose() ends its
// timers and leaves the stored list for the next screen.
//
// A message is consumed only when `onSend` took it. When the send is refused
// (not connected, conversation not joined) the message stays listed and
// waits; it goes out as soon as the conversation is ready again, which the
// service learns from the engine's events and from a short retry tick.
class APP_EXPORT ScheduledMessagesService : public QObject {
    Q_OBJECT
public:
    // Sends `text` to `conversation`; true when the engine took it.
    using SendCallback = std::function<bool(const QString& conversation, const QString& text)>;

    static inline const QString storageKey = QStringLiteral("scheduled_messages");
    // Longest single timer wait; longer delays are re-armed in steps (a
    // platform timer holds at most about 24.8 days).
    static constexpr qint64 kMaxTimerStepMs = 24LL * 60 * 60 * 1000;
    // How often messages that were refused are offered again.
    static constexpr qint64 kRetryIntervalMs = 5000;

    static inline const QString kPastTimeError = QStringLiteral("La hora elegida ya pasó; elige una hora futura.");
    static inline const QString kEmptyMessageError = QStringLiteral("El mensaje está vacío.");
    static inline const QString kNoConversationError = QStringLiteral("No hay conversación a la que enviar el mensaje.");
    static inline const QString kBadIntervalError = QStringLiteral("El intervalo de repetición debe ser de al menos un segundo.");

    // Reads the stored list at once and arms it. With `engine`, refused
    // messages are offered again when the engine reports a connection or a
    // change in a conversation; without it only the retry tick does.
    ScheduledMessagesService(PreferenceStore& preferences, TimeSource& time, IRCService* engine = nullptr,
                             QObject* parent = nullptr);
    ~ScheduledMessagesService() override;

    // The usual send callback: a channel of the engine's server (by its
    // channel prefixes) goes through IRCService::sendMessage, any other
    // conversation through sendPrivateMessage.
    static SendCallback sendThrough(IRCService& engine);

    // The send callback; none consumes due messages without sending them.
    SendCallback onSend;

    struct ScheduleResult {
        QString id;    // the new message's id; empty when refused
        QString error; // Spanish text for the user when refused
        bool ok() const { return error.isEmpty(); }
    };

    // Appends a new message, saves the list and arms it. A time before now,
    // an empty text or conversation and a recurrence interval under one
    // second are refused with `error` set and nothing stored.
    ScheduleResult scheduleMessage(const QString& channel, const QString& message, qint64 scheduledTime,
                                   bool isRecurring = false, std::optional<qint64> recurrenceInterval = std::nullopt,
                                   std::optional<int> maxRecurrences = std::nullopt);
    // Removes every message with `id` and its timer; true (and saved) only
    // when a message was removed.
    bool cancelScheduledMessage(const QString& id);
    // Cancels every timer and empties the list (every conversation).
    void clearAllScheduledMessages();
    // The messages whose conversation equals `channel` exactly, in list order.
    QList<ScheduledMessage> getScheduledMessagesForChannel(const QString& channel) const;
    // Stops every timer; the list and its stored form stay.
    void dispose();

    const QList<ScheduledMessage>& scheduledMessages() const { return _scheduledMessages; }
    // Ids of messages with an armed timer.
    QStringList armedIds() const;
    // Ids of messages that fell due and wait for their conversation.
    QStringList waitingIds() const;

private:
    void _loadMessages();
    void _saveMessages();
    void _scheduleAllMessages();
    void _scheduleMessage(const ScheduledMessage& message);
    void _armTimer(const QString& id, qint64 delayMs);
    void _onTimer(const QString& id);
    void _sendScheduledMessage(const QString& id);
    void _afterSent(const ScheduledMessage& message);
    std::optional<qint64> _calculateNextRecurrence(const ScheduledMessage& message) const;
    void _dropTimer(const QString& id);
    void _wait(const QString& id);
    void _retryWaiting();
    void _queueRetry();
    bool _conversationReady(const QString& conversation) const;
    void _updateRetryTick();
    int _indexOf(const QString& id) const;
    QString _newId() const;

    PreferenceStore& _preferences;
    TimeSource& _time;
    const bool _hasEngine;
    QPointer<IRCService> _engine; // the engine may end first
    quint64 _connectionHandle = 0;
    quint64 _userListHandle = 0;
    QList<ScheduledMessage> _scheduledMessages;
    std::map<QString, std::unique_ptr<Timer>> timers;
    // Timers taken out of service while one of them may still be running its
    // callback; released on the next turn.
    std::vector<std::unique_ptr<Timer>> _retired;
    bool _releaseQueued = false;
    bool _retryQueued = false;
    bool _delivering = false;
    QSet<QString> _waiting;
    std::unique_ptr<Timer> _retryTick;
    bool _disposed = false;
};
