/*
 * Two dialog states sit between QML and the scheduled messages service, with free functions doing
 * the formatting and date arithmetic. The scheduling dialog is reset by open(), edited by the
 * pickers and setters, and handed to the service by submit(), whose refusal comes back as the
 * error text. The list dialog turns the service's messages into cards and reads them again after a
 * cancellation. Both borrow the service from open() to close() through a QPointer, so each use
 * checks that it is still there.
 */
#include "screens/chat/composer/scheduled_message_dialogs.h"

#include "services/scheduled_messages_service.h"
#include "utils/plural.h"
#include "utils/time_source.h"

#include <QDateTime>
#include <QTime>

namespace scheduling {

namespace {

QDateTime local(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms);
}

} // namespace

QString formatDuration(qint64 seconds)
{
    // Whole division picks the largest unit that fits and drops the rest: 5400 seconds is 0 days,
    // then 5400 / 3600 = 1, so "1 hora" without the other 30 minutes.
    const qint64 days = seconds / (24 * 60 * 60);
    if (days >= 1)
        return plural::count(days, u"día", u"días");
    const qint64 hours = seconds / (60 * 60);
    if (hours >= 1)
        return plural::count(hours, u"hora", u"horas");
    return plural::count(seconds / 60, u"minuto", u"minutos");
}

std::optional<int> maximumFromText(const QString& text)
{
    bool ok = false;
    // A number too large for an int fails like any other unreadable text. Zero and negative
    // numbers are passed on as they are.
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

QString dateText(qint64 msSinceEpoch)
{
    return local(msSinceEpoch).toString(QStringLiteral("dd/MM/yyyy"));
}

QString timeOfDayText(int hour, int minute)
{
    return QTime(hour, minute).toString(QStringLiteral("HH:mm"));
}

QString dateTimeText(qint64 msSinceEpoch)
{
    return local(msSinceEpoch).toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

qint64 atDateAndTime(QDate date, int hour, int minute)
{
    // A QDateTime built from a date and a time alone is in local time, matching the way local()
    // reads the milliseconds back.
    return QDateTime(date, QTime(hour, minute)).toMSecsSinceEpoch();
}

ScheduledMessageCard cardFor(const ScheduledMessage& message)
{
    QString recurrence;
    QString repetitions;
    // A limit is shown only along with a recurrence: two of five repetitions reads "2/5", while a
    // one-off message leaves both texts empty.
    if (message.isRecurring()) {
        recurrence = formatDuration(message.recurrenceInterval().value_or(0));
        if (message.maxRecurrences())
            repetitions = QString::number(message.currentRecurrences()) + u'/' + QString::number(*message.maxRecurrences());
    }
    return {
        .id = message.id(),
        .message = message.message(),
        .dateText = dateTimeText(message.scheduledTime()),
        .recurring = message.isRecurring(),
        .recurrenceText = recurrence,
        .repetitionsText = repetitions,
    };
}

} // namespace scheduling

ScheduleMessageDialogState::ScheduleMessageDialogState(TimeSource& time, QObject* parent)
    : QObject(parent)
    , _time(time)
{
}

void ScheduleMessageDialogState::open(ScheduledMessagesService* service, const QString& conversation,
                                      const QString& text)
{
    // Checked before any field is touched, so a refused call leaves the state as it was and emits
    // nothing.
    if (!service || conversation.isEmpty())
        return;
    _service = service;
    _conversation = conversation;
    _messageText = text;
    _openedAt = _time.nowMs();
    // The full moment is kept and the date getters derive from it, so opening at 23:30 offers
    // 00:30 of the next day. Its seconds stay until a date or time is picked, which sets them to
    // 0.
    _scheduledTime = _openedAt + scheduling::kDefaultDelayMs;
    const QTime at = QDateTime::fromMSecsSinceEpoch(_scheduledTime).time();
    _hour = at.hour();
    _minute = at.minute();
    // What a previous use of the dialog left behind is cleared. The signals come afterwards,
    // openRequested last, so the dialog shows with the new values.
    _recurring = false;
    _intervalIndex = -1;
    _maximumText.clear();
    _error.clear();
    emit messageTextChanged();
    emit changed();
    emit openRequested();
}

void ScheduleMessageDialogState::setMessageText(const QString& text)
{
    if (text == _messageText)
        return;
    _messageText = text;
    emit messageTextChanged();
}

QString ScheduleMessageDialogState::dateText() const
{
    return scheduling::dateText(_scheduledTime);
}

int ScheduleMessageDialogState::year() const
{
    return QDateTime::fromMSecsSinceEpoch(_scheduledTime).date().year();
}

int ScheduleMessageDialogState::month() const
{
    return QDateTime::fromMSecsSinceEpoch(_scheduledTime).date().month();
}

int ScheduleMessageDialogState::day() const
{
    return QDateTime::fromMSecsSinceEpoch(_scheduledTime).date().day();
}

QDate ScheduleMessageDialogState::minimumDate() const
{
    // Taken from the clock at each call, not from the moment of opening, so the bounds move on
    // when midnight passes.
    return QDateTime::fromMSecsSinceEpoch(_time.nowMs()).date();
}

QDate ScheduleMessageDialogState::maximumDate() const
{
    return QDateTime::fromMSecsSinceEpoch(_time.nowMs()).date().addDays(scheduling::kLastPickableDay);
}

void ScheduleMessageDialogState::setRecurring(bool on)
{
    if (on == _recurring)
        return;
    _recurring = on;
    // Otherwise submit() would still pass on the interval and limit of a repetition that was
    // switched off.
    if (!on) {
        _intervalIndex = -1;
        _maximumText.clear();
    }
    emit changed();
}

QStringList ScheduleMessageDialogState::intervalLabels() const
{
    QStringList labels;
    for (const qint64 seconds : scheduling::kIntervalsSeconds)
        labels << scheduling::formatDuration(seconds);
    return labels;
}

void ScheduleMessageDialogState::setMaximumText(const QString& text)
{
    if (text == _maximumText)
        return;
    _maximumText = text;
    emit changed();
}

void ScheduleMessageDialogState::pickDate(int year, int month, int day)
{
    const QDate date(year, month, day);
    // isValid() turns away days such as 31 February. Both bounds are included, and the time of day
    // plays no part in this check.
    if (!date.isValid() || date < minimumDate() || date > maximumDate())
        return;
    _scheduledTime = scheduling::atDateAndTime(date, _hour, _minute);
    // An earlier refusal may no longer apply to the new moment, so its text goes.
    _error.clear();
    emit changed();
}

void ScheduleMessageDialogState::pickTime(int hour, int minute)
{
    // Hours run 0..23 and minutes 0..59; 24:00 is ignored.
    if (!QTime::isValid(hour, minute, 0))
        return;
    _hour = hour;
    _minute = minute;
    // The date is read from the old moment before that is overwritten, so only the time of day
    // changes.
    const QDate date = QDateTime::fromMSecsSinceEpoch(_scheduledTime).date();
    _scheduledTime = scheduling::atDateAndTime(date, hour, minute);
    _error.clear();
    emit changed();
}

void ScheduleMessageDialogState::chooseInterval(int index)
{
    // Choosing the same button again does not clear it; the choice goes when recurrence is
    // switched off or the dialog is opened anew.
    if (index < 0 || index >= int(scheduling::kIntervalsSeconds.size()) || index == _intervalIndex)
        return;
    _intervalIndex = index;
    emit changed();
}

bool ScheduleMessageDialogState::submit()
{
    // The pointer is null before open(), after close(), or once the service has been destroyed.
    if (!_service) {
        _error = ScheduledMessagesService::kNoConversationError;
        emit changed();
        return false;
    }
    const QString text = _messageText.trimmed();
    // The test keeps -1 from becoming a huge array index. Index 1, for example, gives 6 * 60 * 60
    // = 21600 seconds.
    const std::optional<qint64> interval = _intervalIndex >= 0 ? std::optional<qint64>(scheduling::kIntervalsSeconds[size_t(_intervalIndex)])
                                                               : std::nullopt;
    const ScheduledMessagesService::ScheduleResult result = _service->scheduleMessage(_conversation, text, _scheduledTime, _recurring, interval, maximum());
    if (!result.ok()) {
        // The refusal stays in the dialog; nothing was stored.
        _error = result.error;
        emit changed();
        return false;
    }
    const QString confirmation = scheduling::kScheduledPrefix + scheduling::dateTimeText(_scheduledTime);
    // The dialog is told to close before scheduled() announces the success. On a refusal neither
    // happens, and the fields keep what was entered.
    close();
    emit scheduled(confirmation);
    return true;
}

void ScheduleMessageDialogState::close()
{
    // Without the service a later submit() ends in the error branch. The other fields stay until
    // the next open() resets them.
    _service = nullptr;
    emit closeRequested();
}

ScheduledMessagesListState::ScheduledMessagesListState(QObject* parent)
    : QObject(parent)
{
}

void ScheduledMessagesListState::open(ScheduledMessagesService* service, const QString& conversation)
{
    if (!service || conversation.isEmpty())
        return;
    _service = service;
    _conversation = conversation;
    _shown = true;
    // The cards are filled before the dialog is asked to show.
    _reload();
    emit openRequested();
}

void ScheduledMessagesListState::_reload()
{
    // The list is rebuilt from scratch; if the service has gone, it ends up empty.
    _cards.clear();
    if (_service) {
        for (const ScheduledMessage& message : _service->getScheduledMessagesForChannel(_conversation))
            _cards << scheduling::cardFor(message);
    }
    emit changed();
}

void ScheduledMessagesListState::cancel(const QString& id)
{
    // The order matters: the service is called only while the dialog is open and the service
    // exists. When it reports false, the cards stay and no snack bar appears.
    if (!_shown || !_service || !_service->cancelScheduledMessage(id))
        return;
    _reload();
    emit snackBarRequested(scheduling::kCancelledText, scheduling::kSnackMs);
}

void ScheduledMessagesListState::cancelAll()
{
    if (!_shown || !_service)
        return;
    // Only what this dialog lists: other conversations keep theirs.
    for (const ScheduledMessage& message : _service->getScheduledMessagesForChannel(_conversation))
        _service->cancelScheduledMessage(message.id());
    // The cards are not read again here, since the dialog goes away and the next open() reloads
    // them.
    close();
    emit snackBarRequested(scheduling::kAllCancelledText, scheduling::kSnackMs);
}

void ScheduledMessagesListState::close()
{
    // Clearing the flag makes a late cancel() or cancelAll() do nothing.
    _shown = false;
    _service = nullptr;
    emit closeRequested();
}
