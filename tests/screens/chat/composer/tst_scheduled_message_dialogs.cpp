// The scheduled-message dialogs without a window: the interval wording, what
// "Programar" stores for each way the dialog was filled (and what it refuses
// while staying open), the list's cards and its cancellations, on a clock
// the test sets.

#include "manual_time_source.h"
#include "platform/preference_store.h"
#include "screens/chat/composer/scheduled_message_dialogs.h"
#include "services/scheduled_messages_service.h"
#include "test_main.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTest>

#include <optional>

using OptInt = std::optional<int>;
using OptSeconds = std::optional<qint64>;
// Both optionals are columns in the data tables below. The aliases also give the macro and the
// rows one short name for each.
Q_DECLARE_METATYPE(OptInt)
Q_DECLARE_METATYPE(OptSeconds)

namespace {

// In seconds, the unit of the recurrence intervals; the scheduled times, in contrast, are
// milliseconds since the epoch.
constexpr qint64 kHour = 3600;

// 10 March 2025, 15:20:30.250 local time: the dialog's default is then
// 16:20:30.250 the same day.
QDateTime openingMoment()
{
    // The odd seconds and milliseconds are deliberate test values: they show whether a time was
    // kept to the millisecond or cut to the minute.
    return QDateTime(QDate(2025, 3, 10), QTime(15, 20, 30, 250));
}

// A service and both dialog states on a clock stopped at openingMoment().
struct Fixture {
    // Members are initialised in the order they are declared, not in the order of this list. The
    // store and the clock must stay declared above the service, which is built from them, and the
    // clock above the dialog.
    Fixture()
        : clock(openingMoment().toMSecsSinceEpoch())
        , service(store, clock)
        , dialog(clock)
    {
    }

    MemoryPreferenceStore store;
    // One clock serves both the service and the dialog, so the default time the dialog offers and
    // the service's check for a past time agree on what "now" is.
    ManualTimeSource clock;
    ScheduledMessagesService service;
    ScheduleMessageDialogState dialog;
    ScheduledMessagesListState list;
};

} // namespace

// Drives the dialogs' state objects directly, in the order a person would: open() with a service
// and a conversation, then the setters and pickers, then submit() or a cancellation. Results are
// read from the service's own list as well as from the signals, so a dialog that merely announces
// success does not pass. Each test function has its own Fixture, with an empty store and the clock
// at the same moment.
class TestScheduledMessageDialogs : public QObject {
    Q_OBJECT

private slots:
    void formatDuration_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        // Anything below a minute counts as zero minutes, and zero takes the plural.
        QTest::newRow("zero") << qint64(0) << "0 minutos";
        QTest::newRow("under a minute") << qint64(59) << "0 minutos";
        QTest::newRow("one minute") << qint64(60) << "1 minuto";
        QTest::newRow("two minutes") << qint64(120) << "2 minutos";
        QTest::newRow("59 minutes") << qint64(59 * 60) << "59 minutos";
        QTest::newRow("one hour") << kHour << "1 hora";
        // Only the largest whole unit is worded and the rest is dropped: 5400 seconds hold one
        // full hour, so the 30 minutes vanish.
        QTest::newRow("90 minutes") << qint64(90 * 60) << "1 hora";
        QTest::newRow("6 hours") << 6 * kHour << "6 horas";
        QTest::newRow("12 hours") << 12 * kHour << "12 horas";
        // 86340 seconds are one minute short of a day, so the hours are still used and not rounded
        // up.
        QTest::newRow("23 h 59 min") << 24 * kHour - 60 << "23 horas";
        QTest::newRow("one day") << 24 * kHour << "1 día";
        QTest::newRow("36 hours") << 36 * kHour << "1 día";
        // Days are the largest unit: a week is worded as seven days.
        QTest::newRow("7 days") << 7 * 24 * kHour << "7 días";
    }
    void formatDuration()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(scheduling::formatDuration(seconds), text);
    }

    void intervalButtonsRead()
    {
        Fixture f;
        // The position in this list is the button index the programar rows use: 0 is one hour, 1
        // six hours, 2 twelve hours, 3 a day and 4 seven days.
        QCOMPARE(f.dialog.intervalLabels(), QStringList({ "1 hora", "6 horas", "12 horas", "1 día", "7 días" }));
    }

    void maximumFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<OptInt>("maximum");
        QTest::newRow("empty") << "" << OptInt();
        QTest::newRow("letters") << "dos" << OptInt();
        // The whole text has to be a number; leading digits such as the 2 here are not taken on
        // their own.
        QTest::newRow("digits and letters") << "2x" << OptInt();
        QTest::newRow("decimal") << "2.5" << OptInt();
        // Too big for a 32-bit int, and so treated like text that is no number instead of being
        // wrapped or cut.
        QTest::newRow("too large") << "99999999999" << OptInt();
        QTest::newRow("two") << "2" << OptInt(2);
        QTest::newRow("spaces around") << " 3 " << OptInt(3);
        // Zero is returned as a value, distinct from the empty optional that means no limit.
        QTest::newRow("zero") << "0" << OptInt(0);
    }
    void maximumFromText()
    {
        QFETCH(QString, text);
        QFETCH(OptInt, maximum);
        QCOMPARE(scheduling::maximumFromText(text), maximum);
    }

    // Opening takes the conversation and the composer's text; the time is
    // exactly an hour on, and the calendar runs from today to a year on.
    void openingState()
    {
        Fixture f;
        QSignalSpy opened(&f.dialog, &ScheduleMessageDialogState::openRequested);
        f.dialog.open(&f.service, "#sala", "hola a todos");
        QCOMPARE(opened.count(), 1);
        QCOMPARE(f.dialog.conversation(), "#sala");
        QCOMPARE(f.dialog.messageText(), "hola a todos");
        // The default keeps the 30.250 seconds of the opening moment although timeText() shows
        // only 16:20.
        QCOMPARE(f.dialog.scheduledTime(), openingMoment().toMSecsSinceEpoch() + 3'600'000);
        QCOMPARE(f.dialog.dateText(), "10/03/2025");
        QCOMPARE(f.dialog.timeText(), "16:20");
        QCOMPARE(f.dialog.minimumDate(), QDate(2025, 3, 10));
        // A year on is 365 days here, since no 29 February lies between. The programar rows for
        // 365 and 366 days test both sides of this limit.
        QCOMPARE(f.dialog.maximumDate(), QDate(2026, 3, 10));
        QVERIFY(!f.dialog.recurring());
        QCOMPARE(f.dialog.intervalIndex(), -1);
        QVERIFY(f.dialog.error().isEmpty());
    }

    void noServiceOrConversationOpensNothing()
    {
        Fixture f;
        QSignalSpy opened(&f.dialog, &ScheduleMessageDialogState::openRequested);
        QSignalSpy listOpened(&f.list, &ScheduledMessagesListState::openRequested);
        // Either missing part is enough to stop the opening, so each call leaves out just one of
        // them.
        f.dialog.open(&f.service, QString(), "hola");
        f.dialog.open(nullptr, "#sala", "hola");
        f.list.open(&f.service, QString());
        f.list.open(nullptr, "#sala");
        QCOMPARE(opened.count(), 0);
        QCOMPARE(listOpened.count(), 0);
    }

    // Each row fills the dialog as a person would and presses
    // "Programar"; a refusal leaves the dialog open with the service's text
    // and stores nothing.
    void programar_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("pickedDate"); // invalid: calendar untouched
        QTest::addColumn<QTime>("pickedTime"); // invalid: clock untouched
        QTest::addColumn<bool>("recurring");
        // Used only when recurring is true; with -1 the person switched recurrence on and picked
        // no interval.
        QTest::addColumn<int>("interval"); // button index, -1 none
        QTest::addColumn<QString>("maximumText");
        QTest::addColumn<bool>("switchedOffAgain"); // recurring on, then off
        QTest::addColumn<QString>("error");
        // Left invalid in the refused rows, where the test returns before comparing it.
        QTest::addColumn<QDateTime>("stored");
        QTest::addColumn<OptSeconds>("storedInterval");
        QTest::addColumn<OptInt>("storedMaximum");

        // Still carries 30.250 seconds, so a row that expects it also proves that no picker
        // rebuilt the time.
        const QDateTime inAnHour = openingMoment().addSecs(3600);
        const QDate today = openingMoment().date();
        QTest::newRow("untouched: an hour on, to the ms")
            << "hola" << QDate() << QTime() << false << -1 << "" << false << "" << inAnHour << OptSeconds()
            << OptInt();
        QTest::newRow("text trimmed") << "  hola  " << QDate() << QTime() << false << -1 << "" << false << ""
                                      << inAnHour << OptSeconds() << OptInt();
        // Picking a date rebuilds the time from day, hour and minute: 16:20:30.250 becomes
        // 16:20:00.000 on the next day.
        QTest::newRow("tomorrow keeps the time of day, seconds 0")
            << "hola" << today.addDays(1) << QTime() << false << -1 << "" << false << ""
            << QDateTime(today.addDays(1), QTime(16, 20)) << OptSeconds() << OptInt();
        QTest::newRow("a later time today") << "hola" << QDate() << QTime(21, 5) << false << -1 << "" << false << ""
                                            << QDateTime(today, QTime(21, 5)) << OptSeconds() << OptInt();
        QTest::newRow("a year on, at 08:00")
            << "hola" << today.addDays(365) << QTime(8, 0) << false << -1 << "" << false << ""
            << QDateTime(today.addDays(365), QTime(8, 0)) << OptSeconds() << OptInt();
        // A date outside the calendar is ignored altogether: the time keeps even its seconds,
        // unlike after a valid pick, and no error is shown.
        QTest::newRow("yesterday is not offered")
            << "hola" << today.addDays(-1) << QTime() << false << -1 << "" << false << "" << inAnHour
            << OptSeconds() << OptInt();
        QTest::newRow("a year and a day on is not offered")
            << "hola" << today.addDays(366) << QTime() << false << -1 << "" << false << "" << inAnHour
            << OptSeconds() << OptInt();
        QTest::newRow("recurring every 6 hours, at most 2")
            << "hola" << QDate() << QTime() << true << 1 << "2" << false << "" << inAnHour << OptSeconds(6 * kHour)
            << OptInt(2);
        QTest::newRow("recurring every 7 days without a limit")
            << "hola" << QDate() << QTime() << true << 4 << "" << false << "" << inAnHour
            << OptSeconds(7 * 24 * kHour) << OptInt();
        // Recurrence without an interval is accepted: the message is stored as recurring with an
        // empty interval.
        QTest::newRow("recurring without an interval") << "hola" << QDate() << QTime() << true << -1 << "" << false
                                                       << "" << inAnHour << OptSeconds() << OptInt();
        // A limit that is no number does not block the dialog; the message is stored without a
        // limit.
        QTest::newRow("letters are no limit") << "hola" << QDate() << QTime() << true << 0 << "tres" << false << ""
                                              << inAnHour << OptSeconds(kHour) << OptInt();
        // Turning recurrence off discards the twelve hours and the 5, so neither reaches the
        // stored message.
        QTest::newRow("switched off clears interval and limit")
            << "hola" << QDate() << QTime() << true << 2 << "5" << true << "" << inAnHour << OptSeconds()
            << OptInt();

        QTest::newRow("blank text refused") << "   " << QDate() << QTime() << false << -1 << "" << false
                                            << ScheduledMessagesService::kEmptyMessageError << QDateTime()
                                            << OptSeconds() << OptInt();
        // 09:00 is already behind the clock's 15:20:30, and the picker does not move it to the
        // next day, so submit() has to refuse it.
        QTest::newRow("a past time today refused")
            << "hola" << QDate() << QTime(9, 0) << false << -1 << "" << false
            << ScheduledMessagesService::kPastTimeError << QDateTime() << OptSeconds() << OptInt();
        // Picking 15:20 means 15:20:00.000, which is 30.250 seconds before the stopped clock.
        QTest::newRow("this very minute is already past")
            << "hola" << QDate() << QTime(15, 20) << false << -1 << "" << false
            << ScheduledMessagesService::kPastTimeError << QDateTime() << OptSeconds() << OptInt();
    }
    void programar()
    {
        QFETCH(QString, text);
        QFETCH(QDate, pickedDate);
        QFETCH(QTime, pickedTime);
        QFETCH(bool, recurring);
        QFETCH(int, interval);
        QFETCH(QString, maximumText);
        QFETCH(bool, switchedOffAgain);
        QFETCH(QString, error);
        QFETCH(QDateTime, stored);
        QFETCH(OptSeconds, storedInterval);
        QFETCH(OptInt, storedMaximum);

        Fixture f;
        // Opened with no text, so the message comes from setMessageText() alone, as if typed into
        // the dialog.
        f.dialog.open(&f.service, "#sala", QString());
        f.dialog.setMessageText(text);
        // The time is picked before the date, which for "a year on, at 08:00" passes through 08:00
        // today, already past. That is fine because the time is judged on submit(), not while
        // picking.
        if (pickedTime.isValid())
            f.dialog.pickTime(pickedTime.hour(), pickedTime.minute());
        if (pickedDate.isValid())
            f.dialog.pickDate(pickedDate.year(), pickedDate.month(), pickedDate.day());
        if (recurring) {
            f.dialog.setRecurring(true);
            f.dialog.chooseInterval(interval);
            f.dialog.setMaximumText(maximumText);
        }
        // Checked on the dialog before submitting, so that a stale choice would be seen here and
        // not only in the stored message.
        if (switchedOffAgain) {
            f.dialog.setRecurring(false);
            QCOMPARE(f.dialog.intervalIndex(), -1);
            QCOMPARE(f.dialog.maximumText(), QString());
        }

        // Created after the dialog is filled, so the counts belong to submit() alone.
        QSignalSpy closed(&f.dialog, &ScheduleMessageDialogState::closeRequested);
        QSignalSpy scheduled(&f.dialog, &ScheduleMessageDialogState::scheduled);
        const bool ok = f.dialog.submit();
        QCOMPARE(f.dialog.error(), error);
        // The return value and the error text must agree: true exactly when the error is empty.
        QCOMPARE(ok, error.isEmpty());
        if (!ok) {
            QCOMPARE(closed.count(), 0);
            QCOMPARE(scheduled.count(), 0);
            QVERIFY(f.service.scheduledMessages().isEmpty());
            return;
        }
        QCOMPARE(closed.count(), 1);
        QCOMPARE(scheduled.count(), 1);
        // The announced time stops at the minute, while the stored time below is compared to the
        // millisecond.
        QCOMPARE(scheduled.at(0).at(0).toString(),
                 "Mensaje programado para " + stored.toString("dd/MM/yyyy HH:mm"));
        QCOMPARE(f.service.scheduledMessages().size(), 1);
        const ScheduledMessage message = f.service.scheduledMessages().constFirst();
        QCOMPARE(message.channel(), "#sala");
        // A fixed text for all accepted rows, so a new accepted row needs a text that trims to
        // "hola".
        QCOMPARE(message.message(), "hola");
        QCOMPARE(message.scheduledTime(), stored.toMSecsSinceEpoch());
        // Recurrence is judged by the state of the switch at submit time, whatever it was before.
        QCOMPARE(message.isRecurring(), recurring && !switchedOffAgain);
        QCOMPARE(message.recurrenceInterval(), storedInterval);
        QCOMPARE(message.maxRecurrences(), storedMaximum);
    }

    // A refusal is shown until the person changes the time, and a second
    // press after the change schedules.
    void refusalThenCorrected()
    {
        Fixture f;
        f.dialog.open(&f.service, "#sala", "hola");
        f.dialog.pickTime(9, 0);
        QVERIFY(!f.dialog.submit());
        // The refused press leaves its text in place; the pick of 18:00 alone clears it, before
        // the second submit().
        QCOMPARE(f.dialog.error(), ScheduledMessagesService::kPastTimeError);
        f.dialog.pickTime(18, 0);
        QVERIFY(f.dialog.error().isEmpty());
        QVERIFY(f.dialog.submit());
        // Exactly one, so the refused attempt left nothing behind.
        QCOMPARE(f.service.scheduledMessages().size(), 1);
    }

    void cards_data()
    {
        QTest::addColumn<bool>("recurring");
        QTest::addColumn<OptSeconds>("interval");
        QTest::addColumn<OptInt>("maximum");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("recurrenceText");
        QTest::addColumn<QString>("repetitionsText");
        QTest::newRow("one time") << false << OptSeconds() << OptInt() << 0 << ""
                                  << "";
        QTest::newRow("6 hours, 0 of 2") << true << OptSeconds(6 * kHour) << OptInt(2) << 0 << "6 horas"
                                         << "0/2";
        QTest::newRow("a day, 3 of 5") << true << OptSeconds(24 * kHour) << OptInt(5) << 3 << "1 día"
                                       << "3/5";
        // A missing interval is worded like zero seconds, so the card of a recurring message still
        // has a text.
        QTest::newRow("no interval") << true << OptSeconds() << OptInt() << 0 << "0 minutos"
                                     << "";
        // Without a limit there is nothing to count against, so the 4 repetitions already sent are
        // not shown.
        QTest::newRow("no limit") << true << OptSeconds(12 * kHour) << OptInt() << 4 << "12 horas"
                                  << "";
    }
    void cards()
    {
        QFETCH(bool, recurring);
        QFETCH(OptSeconds, interval);
        QFETCH(OptInt, maximum);
        QFETCH(int, current);
        QFETCH(QString, recurrenceText);
        QFETCH(QString, repetitionsText);
        // The 40 seconds must not appear on the card, whose date text ends at the minute.
        const QDateTime at(QDate(2025, 12, 24), QTime(23, 5, 40));
        const ScheduledMessage message("scheduled_1", "#sala", "feliz navidad", at.toMSecsSinceEpoch(), recurring,
                                       interval, maximum, current);
        const ScheduledMessageCard card = scheduling::cardFor(message);
        QCOMPARE(card.id, "scheduled_1");
        QCOMPARE(card.message, "feliz navidad");
        QCOMPARE(card.dateText, "24/12/2025 23:05");
        QCOMPARE(card.recurring, recurring);
        QCOMPARE(card.recurrenceText, recurrenceText);
        QCOMPARE(card.repetitionsText, repetitionsText);
    }

    // The list holds only the conversation's own messages, exactly named,
    // in the service's order.
    void listIsTheConversations()
    {
        Fixture f;
        // An hour ahead, because the service refuses times that are past.
        const qint64 later = f.clock.nowMs() + 3'600'000;
        QVERIFY(f.service.scheduleMessage("#sala", "uno", later).ok());
        // Differs from "#sala" only in case, so it would show up in the list if names were
        // compared loosely.
        QVERIFY(f.service.scheduleMessage("#Sala", "otra sala", later).ok());
        QVERIFY(f.service.scheduleMessage("bob", "privado", later).ok());
        QVERIFY(f.service.scheduleMessage("#sala", "dos", later + 1).ok());
        // Opened after everything is scheduled, so the cards checked below come from the list's
        // reading at open().
        f.list.open(&f.service, "#sala");
        QCOMPARE(f.list.count(), 2);
        QCOMPARE(f.list.cards().at(0).message, "uno");
        QCOMPARE(f.list.cards().at(1).message, "dos");
    }

    // Deleting a card reads the list again and says so; an id already gone
    // changes nothing and says nothing.
    void deleteCard()
    {
        Fixture f;
        const qint64 later = f.clock.nowMs() + 3'600'000;
        // The id is kept because cancel() takes an id, not a position in the list.
        const QString first = f.service.scheduleMessage("#sala", "uno", later).id;
        QVERIFY(f.service.scheduleMessage("#sala", "dos", later).ok());
        f.list.open(&f.service, "#sala");
        QSignalSpy snacks(&f.list, &ScheduledMessagesListState::snackBarRequested);
        f.list.cancel(first);
        QCOMPARE(f.list.count(), 1);
        QCOMPARE(f.list.cards().at(0).message, "dos");
        QCOMPARE(snacks.count(), 1);
        QCOMPARE(snacks.at(0).at(0).toString(), "Mensaje programado cancelado");
        // The id no longer exists, as when a card is pressed twice. The snack bar count must stay
        // at 1 and "dos" must survive.
        f.list.cancel(first);
        QCOMPARE(snacks.count(), 1);
        QCOMPARE(f.service.scheduledMessages().size(), 1);
    }

    // "Cancelar todos" cancels what the dialog lists: other conversations
    // keep their scheduled messages and their timers.
    void cancelAllIsThisConversations()
    {
        Fixture f;
        const qint64 later = f.clock.nowMs() + 3'600'000;
        QVERIFY(f.service.scheduleMessage("#sala", "uno", later).ok());
        QVERIFY(f.service.scheduleMessage("#sala", "dos", later).ok());
        // A channel and a private conversation are both kept aside, so cancelling too widely is
        // noticed for either kind.
        const QString other = f.service.scheduleMessage("#otra", "tres", later).id;
        const QString peer = f.service.scheduleMessage("bob", "cuatro", later).id;
        f.list.open(&f.service, "#sala");
        QSignalSpy snacks(&f.list, &ScheduledMessagesListState::snackBarRequested);
        QSignalSpy closed(&f.list, &ScheduledMessagesListState::closeRequested);
        f.list.cancelAll();
        QCOMPARE(closed.count(), 1);
        QCOMPARE(snacks.count(), 1);
        QCOMPARE(snacks.at(0).at(0).toString(), "Los mensajes programados de esta conversación han sido cancelados");
        QVERIFY(f.service.getScheduledMessagesForChannel("#sala").isEmpty());
        QCOMPARE(f.service.scheduledMessages().size(), 2);
        // The stored messages and the armed timers are checked separately: a message kept without
        // its timer would never be sent, and the ids show that the two survivors are the right
        // ones.
        QCOMPARE(f.service.armedIds().size(), 2);
        QVERIFY(f.service.armedIds().contains(other));
        QVERIFY(f.service.armedIds().contains(peer));
    }
};

WL_TEST_GUILESS_MAIN(TestScheduledMessageDialogs)
#include "tst_scheduled_message_dialogs.moc"
