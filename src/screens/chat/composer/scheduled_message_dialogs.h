#pragma once

// The two scheduled-message dialogs of the composer's attachment menu:
// "Programar mensaje" (the composer's text, once or repeating, for the
// conversation on screen) and "Mensajes programados" (that conversation's
// scheduled messages, each cancellable). Storage, timers and sending stay
// with the chat screen's ScheduledMessagesService; these objects hold only
// what a dialog shows while it is open.

#include "app_export.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <optional>

class ScheduledMessage;
class ScheduledMessagesService;
class TimeSource;

// One card of "Mensajes programados".
class ScheduledMessageCard {
    Q_GADGET
    QML_ANONYMOUS
    // The scheduled message's id, what its delete button cancels.
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString message MEMBER message CONSTANT)
    // "dd/MM/yyyy HH:mm", local time.
    Q_PROPERTY(QString dateText MEMBER dateText CONSTANT)
    Q_PROPERTY(bool recurring MEMBER recurring CONSTANT)
    // The interval in words; empty for a message sent once.
    Q_PROPERTY(QString recurrenceText MEMBER recurrenceText CONSTANT)
    // "sent/maximum"; empty without a repetition limit.
    Q_PROPERTY(QString repetitionsText MEMBER repetitionsText CONSTANT)
public:
    QString id;
    QString message;
    QString dateText;
    bool recurring = false;
    QString recurrenceText;
    QString repetitionsText;
    bool operator==(const ScheduledMessageCard&) const = default;
};

namespace scheduling {

// The intervals offered by the recurrence buttons, in seconds, in order.
inline constexpr std::array<qint64, 5> kIntervalsSeconds = { 60LL * 60, 6LL * 60 * 60, 12LL * 60 * 60,
                                                             24LL * 60 * 60, 7LL * 24 * 60 * 60 };
// The scheduled time offered when the dialog opens: this long from now.
inline constexpr qint64 kDefaultDelayMs = 3600LL * 1000;
// The last day the date picker offers, counted from now.
inline constexpr int kLastPickableDay = 365;
// How long the confirmation snack bars stay.
inline constexpr int kSnackMs = 4000;

inline const QString kScheduledPrefix = QStringLiteral("Mensaje programado para ");
inline const QString kCancelledText = QStringLiteral("Mensaje programado cancelado");
inline const QString kAllCancelledText = QStringLiteral("Los mensajes programados de esta conversación han sido cancelados");

// An interval in Spanish words: whole days, else whole hours, else whole
// minutes, plural from two ("1 hora", "36 h" reads "1 día", 0 "0 minuto").
APP_EXPORT QString formatDuration(qint64 seconds);
// The repetition limit a text gives: the whole number it holds, none when it
// is empty or not a whole number.
APP_EXPORT std::optional<int> maximumFromText(const QString& text);
// A moment as the dialogs write it, in local time.
APP_EXPORT QString dateText(qint64 msSinceEpoch);       // "dd/MM/yyyy"
APP_EXPORT QString timeOfDayText(int hour, int minute); // "HH:mm"
APP_EXPORT QString dateTimeText(qint64 msSinceEpoch);   // "dd/MM/yyyy HH:mm"
// A date as the number yyyymmdd.
inline int dayKey(QDate date)
{
    return date.year() * 10000 + date.month() * 100 + date.day();
}
// `date` at hour:minute local time, seconds 0, in ms since the epoch.
APP_EXPORT qint64 atDateAndTime(QDate date, int hour, int minute);
// A card of the list; its recurrence and repetitions texts empty when they
// do not show.
APP_EXPORT ScheduledMessageCard cardFor(const ScheduledMessage& message);

} // namespace scheduling

// "Programar mensaje": the dialog's state from opening to closing.
class APP_EXPORT ScheduleMessageDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the composer")

    Q_PROPERTY(QString conversation READ conversation NOTIFY changed)
    Q_PROPERTY(QString messageText READ messageText WRITE setMessageText NOTIFY messageTextChanged)
    // The scheduled date for the calendar button and the picker.
    Q_PROPERTY(QString dateText READ dateText NOTIFY changed)
    Q_PROPERTY(int year READ year NOTIFY changed)
    Q_PROPERTY(int month READ month NOTIFY changed) // 1..12
    Q_PROPERTY(int day READ day NOTIFY changed)
    // The date picker's bounds, today and now + 365 days, each as the
    // number yyyymmdd (plain numbers: a date crossing into QML as a
    // JavaScript Date may shift by the time zone).
    Q_PROPERTY(int firstDay READ firstDay NOTIFY changed)
    Q_PROPERTY(int lastDay READ lastDay NOTIFY changed)
    // The chosen time of day for the clock button and the picker.
    Q_PROPERTY(QString timeText READ timeText NOTIFY changed)
    Q_PROPERTY(int hour READ hour NOTIFY changed)
    Q_PROPERTY(int minute READ minute NOTIFY changed)
    Q_PROPERTY(bool recurring READ recurring WRITE setRecurring NOTIFY changed)
    // The interval buttons' labels and the chosen one (-1: none).
    Q_PROPERTY(QStringList intervalLabels READ intervalLabels CONSTANT)
    Q_PROPERTY(int intervalIndex READ intervalIndex NOTIFY changed)
    Q_PROPERTY(QString maximumText READ maximumText WRITE setMaximumText NOTIFY changed)
    // Why "Programar" was refused, in Spanish; empty otherwise.
    Q_PROPERTY(QString error READ error NOTIFY changed)

public:
    ScheduleMessageDialogState(TimeSource& time, QObject* parent = nullptr);

    // Opens the dialog for `conversation` with `text` (the composer's);
    // nothing without a service or a conversation.
    void open(ScheduledMessagesService* service, const QString& conversation, const QString& text);

    QString conversation() const { return _conversation; }
    QString messageText() const { return _messageText; }
    void setMessageText(const QString& text);
    QString dateText() const;
    int year() const;
    int month() const;
    int day() const;
    QDate minimumDate() const;
    QDate maximumDate() const;
    int firstDay() const { return scheduling::dayKey(minimumDate()); }
    int lastDay() const { return scheduling::dayKey(maximumDate()); }
    QString timeText() const { return scheduling::timeOfDayText(_hour, _minute); }
    int hour() const { return _hour; }
    int minute() const { return _minute; }
    bool recurring() const { return _recurring; }
    void setRecurring(bool on);
    QStringList intervalLabels() const;
    int intervalIndex() const { return _intervalIndex; }
    QString maximumText() const { return _maximumText; }
    void setMaximumText(const QString& text);
    QString error() const { return _error; }
    // The moment the message would be sent, ms since the epoch.
    qint64 scheduledTime() const { return _scheduledTime; }
    std::optional<int> maximum() const { return scheduling::maximumFromText(_maximumText); }

    // A date picked in the calendar (month 1..12): that date at the chosen
    // time of day. A date outside the picker's bounds changes nothing.
    Q_INVOKABLE void pickDate(int year, int month, int day);
    // A time picked on the clock: the scheduled date at that time.
    Q_INVOKABLE void pickTime(int hour, int minute);
    // An interval button; -1 or an unknown index changes nothing.
    Q_INVOKABLE void chooseInterval(int index);
    // "Programar": true when the message was scheduled (the dialog closes);
    // false with `error` set when the service refused it (it stays open).
    Q_INVOKABLE bool submit();
    // "Cancelar" or the dialog closed otherwise.
    Q_INVOKABLE void close();

signals:
    void changed();
    void messageTextChanged();
    void openRequested();
    void closeRequested();
    // The message was scheduled: the composer is cleared and the snack bar
    // shows `confirmation`.
    void scheduled(const QString& confirmation);

private:
    TimeSource& _time;
    QPointer<ScheduledMessagesService> _service;
    QString _conversation;
    QString _messageText;
    qint64 _openedAt = 0;
    qint64 _scheduledTime = 0;
    int _hour = 0;
    int _minute = 0;
    bool _recurring = false;
    int _intervalIndex = -1;
    QString _maximumText;
    QString _error;
};

// "Mensajes programados": the conversation's scheduled messages as cards,
// read when the dialog opens and again after each cancellation.
class APP_EXPORT ScheduledMessagesListState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the composer")

    Q_PROPERTY(QString conversation READ conversation NOTIFY changed)
    // Cards as scheduling::cardFor makes them, in the service's order.
    Q_PROPERTY(QList<ScheduledMessageCard> cards READ cards NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)

public:
    explicit ScheduledMessagesListState(QObject* parent = nullptr);

    // Opens the list of `conversation`; nothing without a service or a
    // conversation.
    void open(ScheduledMessagesService* service, const QString& conversation);

    QString conversation() const { return _conversation; }
    QList<ScheduledMessageCard> cards() const { return _cards; }
    int count() const { return int(_cards.size()); }

    // A card's delete button: the list is read again when it was removed.
    Q_INVOKABLE void cancel(const QString& id);
    // "Cancelar todos": every scheduled message of this conversation (those
    // of other conversations stay); the dialog closes.
    Q_INVOKABLE void cancelAll();
    Q_INVOKABLE void close();

signals:
    void changed();
    void openRequested();
    void closeRequested();
    void snackBarRequested(const QString& text, int durationMs);

private:
    void _reload();

    QPointer<ScheduledMessagesService> _service;
    QString _conversation;
    QList<ScheduledMessageCard> _cards;
    bool _shown = false;
};
