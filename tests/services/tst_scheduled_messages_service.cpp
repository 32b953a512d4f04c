// Scheduled sends on a clock the test drives: firing, repetitions, the stored
// list, refused input, long waits, and messages the engine could not take
// (against the scripted IRC server).

#include "irc/engine_harness.h"
#include "manual_time_source.h"
#include "platform/preference_store.h"
#include "services/scheduled_messages_service.h"
#include "test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>
#include <stdexcept>

namespace {

// Drives the scheduled messages service on a clock that moves only when a test moves it, so due
// times can be checked to the millisecond. Most tests use a fixture whose callback records every
// offer and answers with a switchable yes or no, over a store that exposes the saved text, counts
// writes and can be made to throw. The later tests swap that callback for one that sends through
// an engine joined to the scripted server. There the clock is advanced first and the lines the
// server received are read afterwards.
constexpr qint64 kMinute = 60'000;
constexpr qint64 kHour = 60 * kMinute;
constexpr qint64 kDay = 24 * kHour;

// A memory store that counts writes and can be told to fail them.
class TestStore final : public PreferenceStore {
public:
    std::optional<QVariant> value(const QString& key) const override
    {
        // Only value() throws; contains() and keys() still answer, as does stored(), which reads
        // the inner store directly.
        if (failReads)
            throw std::runtime_error("lectura imposible");
        return inner.value(key);
    }
    void setValue(const QString& key, const QVariant& v) override
    {
        if (failWrites)
            throw std::runtime_error("disco lleno");
        // Counted after the failure check, so a write that throws is not counted. remove() is not
        // counted either.
        ++writes;
        inner.setValue(key, v);
    }
    void remove(const QString& key) override { inner.remove(key); }
    bool contains(const QString& key) const override { return inner.contains(key); }
    QStringList keys() const override { return inner.keys(); }

    // A key that was never written reads as an empty string, while a list that was emptied reads
    // as "[]"; tests rely on the difference.
    QString stored() const { return inner.getString(ScheduledMessagesService::storageKey).value_or(QString()); }

    MemoryPreferenceStore inner;
    int writes = 0;
    bool failWrites = false;
    bool failReads = false;
};

struct Sent {
    QString conversation;
    QString text;
    qint64 atMs;
    // Memberwise equality lets QCOMPARE check a whole list of sends at once, times included.
    bool operator==(const Sent&) const = default;
};

// A service on a manual clock whose send callback records what it gets and
// takes it while `accept` is true.
struct Fixture {
    // The clock and the store come before the service because members are destroyed in reverse
    // order, and the service is built on both.
    ManualTimeSource clock;
    TestStore store;
    std::unique_ptr<ScheduledMessagesService> service;
    QList<Sent> sent;
    bool accept = true;

    Fixture() { make(); }

    // Builds another service over the same clock and store, as a restart would, so its list can
    // only come from the stored text. The new service is constructed before the assignment
    // destroys the old one; a test whose old service has timers armed calls dispose() first. The
    // recorded sends and the accept switch carry over.
    void make()
    {
        service = std::make_unique<ScheduledMessagesService>(store, clock);
        service->onSend = [this](const QString& c, const QString& t) {
            // Recorded before the answer is given, so refused offers are in the list as well as
            // accepted ones.
            sent.append({ c, t, clock.nowMs() });
            return accept;
        };
    }
    QStringList texts() const
    {
        QStringList out;
        for (const Sent& s : sent)
            out << s.text;
        return out;
    }
    qint64 now() const { return clock.nowMs(); }
};

// Text that is not a JSON list gives an empty array here, so a size of 0 alone does not prove that
// "[]" was stored.
QJsonArray storedArray(const TestStore& store)
{
    return QJsonDocument::fromJson(store.stored().toUtf8()).array();
}

// Keeps the order of the list, so comparing ids also checks ordering.
QStringList idsOf(const QList<ScheduledMessage>& list)
{
    QStringList out;
    for (const ScheduledMessage& m : list)
        out << m.id();
    return out;
}

} // namespace

class TstScheduledMessagesService : public QObject {
    Q_OBJECT

private slots:
    void firesOnTheClockOnceAndIsRemoved()
    {
        Fixture f;
        const qint64 due = f.now() + 10 * kMinute;
        const auto r = f.service->scheduleMessage("#canal", "hola", due);
        QVERIFY(r.ok());
        // The id comes from the moment of scheduling, not from the due time ten minutes later.
        QCOMPARE(r.id, QString("scheduled_%1").arg(f.now()));
        QCOMPARE(f.service->armedIds(), QStringList { r.id });

        // Stops one millisecond short of the due time, so the next step pins the sending to the
        // exact millisecond.
        f.clock.advance(10 * kMinute - 1);
        QVERIFY(f.sent.isEmpty());
        f.clock.advance(1);
        QCOMPARE(f.sent, (QList<Sent> { { "#canal", "hola", due } }));
        QVERIFY(f.service->scheduledMessages().isEmpty());
        QVERIFY(f.service->armedIds().isEmpty());
        QCOMPARE(f.store.stored(), QString("[]"));

        // A timer left armed after the sending would show up as a second send during this day.
        f.clock.advance(kDay);
        QCOMPARE(f.sent.size(), 1);
    }

    void timeNowIsAcceptedAndFiresAtOnce()
    {
        Fixture f;
        QVERIFY(f.service->scheduleMessage("ana", "ya", f.now()).ok());
        QVERIFY(f.sent.isEmpty()); // not inside the call
        // Moves no time but runs what is already due, which stands for the next turn of the event
        // loop.
        f.clock.advance(0);
        QCOMPARE(f.texts(), QStringList { "ya" });
    }

    void refusedInput_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("message");
        QTest::addColumn<qint64>("offsetMs");
        QTest::addColumn<bool>("recurring");
        QTest::addColumn<qint64>("intervalSeconds"); // -1: none
        QTest::addColumn<QString>("error");

        // The nearest refused time: -1 ms fails here, while an offset of 0 is accepted in
        // timeNowIsAcceptedAndFiresAtOnce.
        QTest::newRow("one ms in the past") << "#canal"
                                            << "hola" << qint64(-1) << false << qint64(-1)
                                            << ScheduledMessagesService::kPastTimeError;
        QTest::newRow("recurring in the past") << "#canal"
                                               << "hola" << -kHour << true << qint64(3600)
                                               << ScheduledMessagesService::kPastTimeError;
        // The text is not empty but holds only spaces and a tab, so a plain isEmpty() check would
        // let it through.
        QTest::newRow("blank text") << "#canal"
                                    << "  \t " << kHour << false << qint64(-1)
                                    << ScheduledMessagesService::kEmptyMessageError;
        QTest::newRow("no conversation") << " "
                                         << "hola" << kHour << false << qint64(-1)
                                         << ScheduledMessagesService::kNoConversationError;
        // Zero is a real interval that must be refused, unlike -1, which the test turns into no
        // interval at all.
        QTest::newRow("zero interval") << "#canal"
                                       << "hola" << kHour << true << qint64(0)
                                       << ScheduledMessagesService::kBadIntervalError;
    }
    void refusedInput()
    {
        QFETCH(QString, channel);
        QFETCH(QString, message);
        QFETCH(qint64, offsetMs);
        QFETCH(bool, recurring);
        QFETCH(qint64, intervalSeconds);
        QFETCH(QString, error);

        Fixture f;
        // Only negative values become nullopt, so the row with 0 reaches the service as an
        // interval of 0 seconds.
        const auto r = f.service->scheduleMessage(channel, message, f.now() + offsetMs, recurring,
                                                  intervalSeconds < 0 ? std::nullopt : std::optional<qint64>(intervalSeconds));
        QVERIFY(!r.ok());
        QVERIFY(r.id.isEmpty());
        QCOMPARE(r.error, error);
        QVERIFY(f.service->scheduledMessages().isEmpty());
        // A refusal must come before anything is saved: not even an unchanged list may be written.
        QCOMPARE(f.store.writes, 0);
        // Two days is well past the latest time in the table, one hour ahead, so a timer armed in
        // spite of the refusal would fire.
        f.clock.advance(2 * kDay);
        QVERIFY(f.sent.isEmpty());
    }

    void recurrences_data()
    {
        QTest::addColumn<qint64>("intervalSeconds"); // -1: none
        QTest::addColumn<int>("maxRecurrences");     // -1: none
        QTest::addColumn<int>("expectedSends");      // within ten intervals
        QTest::addColumn<bool>("stillListed");

        // The limit counts repetitions and not sends: with 2, the message goes out at the first
        // time, one hour later and two hours later, 3 sends in all.
        QTest::newRow("max 2: first send and two repetitions") << qint64(3600) << 2 << 3 << false;
        QTest::newRow("max 0: sent once") << qint64(3600) << 0 << 1 << false;
        // Sends fall at 0, 1, 2 and so on up to 10 hours after the first, and both ends count,
        // which gives 11.
        QTest::newRow("no limit: repeats until cancelled") << qint64(3600) << -1 << 11 << true;
        // Marked as recurring but without an interval: this is accepted, not refused as an
        // interval of 0 is, and behaves like a one-time message.
        QTest::newRow("no interval: sent once") << qint64(-1) << -1 << 1 << false;
    }
    void recurrences()
    {
        QFETCH(qint64, intervalSeconds);
        QFETCH(int, maxRecurrences);
        QFETCH(int, expectedSends);
        QFETCH(bool, stillListed);

        Fixture f;
        const qint64 first = f.now() + kMinute;
        const auto r = f.service->scheduleMessage(
            "#canal", "eco", first, true, intervalSeconds < 0 ? std::nullopt : std::optional<qint64>(intervalSeconds),
            maxRecurrences < 0 ? std::nullopt : std::optional<int>(maxRecurrences));
        QVERIFY(r.ok());
        // One minute reaches the first send, and ten hours more end exactly on the tenth
        // repetition, which is therefore included.
        f.clock.advance(kMinute + 10 * kHour);

        QCOMPARE(f.sent.size(), expectedSends);
        // Each repetition is one interval after the sending before it.
        for (int i = 0; i < f.sent.size(); ++i)
            QCOMPARE(f.sent.at(i).atMs, first + i * kHour);
        // A message that has used up its repetitions leaves both the list in memory and the stored
        // one.
        QCOMPARE(f.service->scheduledMessages().size(), stillListed ? 1 : 0);
        QCOMPARE(storedArray(f.store).size(), stillListed ? 1 : 0);
        if (stillListed) {
            // After 11 sends, 10 of them repetitions, the next one is already armed: the count
            // reads 11 and the time is 11 hours after the first send.
            const ScheduledMessage m = f.service->scheduledMessages().constFirst();
            // The count names the repetition now armed.
            QCOMPARE(m.currentRecurrences(), expectedSends);
            QCOMPARE(m.scheduledTime(), first + expectedSends * kHour);
            QCOMPARE(storedArray(f.store).at(0).toObject().value("currentRecurrences").toInt(), expectedSends);
            // Cancelling must also stop the armed repetition, which would otherwise be sent in the
            // first of the two hours that follow.
            QVERIFY(f.service->cancelScheduledMessage(r.id));
            f.clock.advance(2 * kHour);
            QCOMPARE(f.sent.size(), expectedSends);
        }
    }

    void storedFormRoundTrip()
    {
        Fixture f;
        const qint64 t0 = f.now();
        const auto once = f.service->scheduleMessage("#Canal", "línea \"uno\"", t0 + kHour);
        // One millisecond later the second message gets an id of its own, ending in t0 + 1, with
        // no collision suffix.
        f.clock.advance(1);
        const auto again = f.service->scheduleMessage("bea", "dos", t0 + 2 * kHour, true, 3600, 2);
        QVERIFY(once.ok() && again.ok());

        // Values %1 and %3 are the scheduling times inside the ids, %2 and %4 the due times. The
        // comparison is on exact text, so key order, the explicit nulls and the unescaped accented
        // letter are all part of the stored format.
        const QString expected = QString(
                                     "[{\"id\":\"scheduled_%1\",\"channel\":\"#Canal\",\"message\":\"línea \\\"uno\\\"\",\"scheduledTime\":%2,"
                                     "\"isRecurring\":false,\"recurrenceInterval\":null,\"maxRecurrences\":null,\"currentRecurrences\":0},"
                                     "{\"id\":\"scheduled_%3\",\"channel\":\"bea\",\"message\":\"dos\",\"scheduledTime\":%4,"
                                     "\"isRecurring\":true,\"recurrenceInterval\":3600,\"maxRecurrences\":2,\"currentRecurrences\":0}]")
                                     .arg(t0)
                                     .arg(t0 + kHour)
                                     .arg(t0 + 1)
                                     .arg(t0 + 2 * kHour);
        QCOMPARE(f.store.stored(), expected);

        // The next screen's service reads the same list and arms it.
        const QList<ScheduledMessage> before = f.service->scheduledMessages();
        // Stops the old timers before a second service arms the same messages on the same clock;
        // with both armed, a message could be sent twice.
        f.service->dispose();
        f.make();
        QCOMPARE(f.service->scheduledMessages(), before);
        QCOMPARE(f.service->armedIds().size(), 2);
        // The clock ends at t0 + 2 h + 1 ms: past both due times, but short of the first
        // repetition of "dos" at t0 + 3 h, so exactly two texts are expected.
        f.clock.advance(2 * kHour);
        QCOMPARE(f.texts(), (QStringList { "línea \"uno\"", "dos" }));
    }

    void damagedStore_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("loadedIds");

        // The optional fields are left out here and given as null in the next entry; both must
        // load as one-time messages with a count of 0.
        const QString ok1 = R"({"id":"a","channel":"#c","message":"m","scheduledTime":1800000000000})";
        const QString ok2 = R"({"id":"b","channel":"x","message":"n","scheduledTime":1800000000000,"isRecurring":null,"currentRecurrences":null})";
        QTest::newRow("not json") << "[{\"id\":" << QStringList();
        QTest::newRow("not a list") << "{\"id\":\"a\"}" << QStringList();
        QTest::newRow("empty text") << "" << QStringList();
        // The refused entries have, in turn, a numeric id, no time, a fractional time and a time
        // given as a string; after them come values that are not objects. One bad entry must not
        // cost the good ones before and after it.
        QTest::newRow("bad entries are skipped, good ones kept")
            << "[" + ok1 + ","
                           R"({"id":7,"channel":"#c","message":"m","scheduledTime":1800000000000},)"
                           R"({"id":"c","channel":"#c","message":"m"},)"
                           R"({"id":"d","channel":"#c","message":"m","scheduledTime":1.5},)"
                           R"({"id":"e","channel":"#c","message":"m","scheduledTime":"1800000000000"},)"
                           R"("texto",null,[],)"
                + ok2 + "]"
            << QStringList { "a", "b" };
        QTest::newRow("a repeated id is kept once") << "[" + ok1 + "," + ok1 + "]" << QStringList { "a" };
    }
    void damagedStore()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, loadedIds);

        Fixture f;
        // Written to the inner store so that the write counter stays at 0, and before make(),
        // since the fixture's first service was built while the store was still empty.
        f.store.inner.setString(ScheduledMessagesService::storageKey, stored);
        f.make();
        QCOMPARE(idsOf(f.service->scheduledMessages()), loadedIds);
        QCOMPARE(f.store.writes, 0); // reading alone rewrites nothing
        for (const ScheduledMessage& m : f.service->scheduledMessages()) {
            QVERIFY(!m.isRecurring());
            QCOMPARE(m.currentRecurrences(), 0);
        }
        // Loading is not enough: each entry that was kept must also have its timer.
        QCOMPARE(f.service->armedIds().size(), loadedIds.size());
        // The service still works.
        QVERIFY(f.service->scheduleMessage("#c", "sigue", f.now() + 1).ok());
        f.clock.advance(1);
        QCOMPARE(f.texts(), QStringList { "sigue" });
    }

    void failingStoreKeepsWorking()
    {
        Fixture f;
        // Set before make() so that the failure hits the load done while the service is being
        // built.
        f.store.failReads = true;
        f.make(); // no crash, empty list
        QVERIFY(f.service->scheduledMessages().isEmpty());
        f.store.failReads = false;
        f.store.failWrites = true;
        const auto r = f.service->scheduleMessage("#canal", "hola", f.now() + kMinute);
        // An accepted result does not promise that the message was saved: the write throws, yet
        // the message stays in memory and is sent on time.
        QVERIFY(r.ok());
        QCOMPARE(f.service->scheduledMessages().size(), 1);
        f.clock.advance(kMinute);
        QCOMPARE(f.texts(), QStringList { "hola" });
    }

    void idsNeverCollide()
    {
        Fixture f;
        QStringList ids;
        // The clock stands still, so all three calls want the same id; the first keeps the plain
        // form and the later ones get suffixes starting at _2.
        for (int i = 0; i < 3; ++i)
            ids << f.service->scheduleMessage("#canal", QString::number(i), f.now() + kHour).id;
        const QString base = QString("scheduled_%1").arg(f.now());
        QCOMPARE(ids, (QStringList { base, base + "_2", base + "_3" }));

        // Cancelling the middle one leaves the others and their timers.
        QVERIFY(f.service->cancelScheduledMessage(ids.at(1)));
        QCOMPARE(idsOf(f.service->scheduledMessages()), (QStringList { ids.at(0), ids.at(2) }));
        // A new one in the same millisecond does not take a live id.
        const QString next = f.service->scheduleMessage("#canal", "3", f.now() + kHour).id;
        // Compared only with the two live ids, so taking the cancelled "_2" again is allowed.
        QVERIFY(next != ids.at(0) && next != ids.at(2));
        // All the messages share one due time, and they go out in the order they were scheduled.
        f.clock.advance(kHour);
        QCOMPARE(f.texts(), (QStringList { "0", "2", "3" }));
    }

    void longDelayIsReachedInSteps()
    {
        Fixture f;
        // Forty days are 3,456,000,000 ms, more than a signed 32-bit timer interval can hold
        // (2,147,483,647), so the wait has to be cut into steps. The odd 123 ms keep the due time
        // from falling on a round step.
        const qint64 due = f.now() + 40 * kDay + 123;
        QVERIFY(f.service->scheduleMessage("#canal", "dentro de 40 días", due).ok());
        QVERIFY(f.clock.msUntilNext() <= ScheduledMessagesService::kMaxTimerStepMs);
        f.clock.advance(40 * kDay + 122);
        QVERIFY(f.sent.isEmpty());
        // Still armed one millisecond before the end: each step that runs out must arm the next
        // one without sending.
        QCOMPARE(f.service->armedIds().size(), 1);
        f.clock.advance(1);
        QCOMPARE(f.sent.size(), 1);
        QCOMPARE(f.sent.constFirst().atMs, due);
    }

    void wallClockSetBackDoesNotFireEarly()
    {
        Fixture f;
        const qint64 due = f.now() + kHour;
        QVERIFY(f.service->scheduleMessage("#canal", "hola", due).ok());
        // The clock now reads ten minutes earlier, so the due time is 70 minutes away. After one
        // hour ten minutes remain, and the message must wait for them: the due time is a clock
        // reading, not a fixed delay from scheduling.
        f.clock.setNowMs(f.now() - 10 * kMinute);
        f.clock.advance(kHour);
        QVERIFY(f.sent.isEmpty());
        f.clock.advance(10 * kMinute);
        QCOMPARE(f.sent.size(), 1);
    }

    void cancelAndLookUp()
    {
        Fixture f;
        const auto a = f.service->scheduleMessage("#canal", "a", f.now() + kHour);
        f.service->scheduleMessage("#Canal", "b", f.now() + kHour);
        f.service->scheduleMessage("#canal", "c", f.now() + kHour);
        // Conversation names are compared with case, so "#canal" finds "a" and "c" but not the
        // message for "#Canal".
        QCOMPARE(f.service->getScheduledMessagesForChannel("#canal").size(), 2);
        QCOMPARE(f.service->getScheduledMessagesForChannel("#Canal").constFirst().message(), QString("b"));
        QVERIFY(f.service->getScheduledMessagesForChannel("#otro").isEmpty());

        const int writes = f.store.writes;
        QVERIFY(!f.service->cancelScheduledMessage("scheduled_0"));
        // An unknown id changes nothing, so the list is not written again.
        QCOMPARE(f.store.writes, writes);
        QVERIFY(f.service->cancelScheduledMessage(a.id));
        // The second cancel of the same id reports false: true means that this call removed the
        // message.
        QVERIFY(!f.service->cancelScheduledMessage(a.id));

        f.service->clearAllScheduledMessages();
        QVERIFY(f.service->scheduledMessages().isEmpty());
        QVERIFY(f.service->armedIds().isEmpty());
        // Clearing stores an empty list; it does not leave the old text behind for the next
        // service to load.
        QCOMPARE(f.store.stored(), QString("[]"));
        f.clock.advance(2 * kHour);
        QVERIFY(f.sent.isEmpty());
    }

    void disposeStopsTimersAndKeepsTheList()
    {
        Fixture f;
        QVERIFY(f.service->scheduleMessage("#canal", "luego", f.now() + kMinute).ok());
        const QString stored = f.store.stored();
        // Stops the timers without cancelling the messages: the list and its stored text stay as
        // they were, ready for a later service.
        f.service->dispose();
        QVERIFY(f.service->armedIds().isEmpty());
        f.clock.advance(kMinute);
        QVERIFY(f.sent.isEmpty());
        QCOMPARE(f.service->scheduledMessages().size(), 1);
        QCOMPARE(f.store.stored(), stored);
        // Checks the clock itself and not just armedIds(), so no timer of any kind is left behind.
        QCOMPARE(f.clock.pendingCount(), 0);
    }

    void overdueAtStart()
    {
        // Stored by an earlier run; both times passed while nothing ran.
        Fixture f;
        const qint64 past = f.now() - kHour;
        // Put in the store behind the running service, which has an empty list and no timers;
        // make() then loads it like a later run.
        f.store.inner.setString(ScheduledMessagesService::storageKey, QString("[{\"id\":\"once\",\"channel\":\"#canal\",\"message\":\"pendiente\",\"scheduledTime\":%1},"
                                                                              "{\"id\":\"rep\",\"channel\":\"#canal\",\"message\":\"diario\",\"scheduledTime\":%1,"
                                                                              "\"isRecurring\":true,\"recurrenceInterval\":86400,\"maxRecurrences\":null,\"currentRecurrences\":3}]")
                                                                          .arg(past));
        const QString stored = f.store.stored();
        f.make();
        // The repeating one moves on without counting a sending; the
        // one-time message is still owed and goes out on the next turn.
        const ScheduledMessage rep = f.service->scheduledMessages().at(1);
        // The next time counts from now: with a due time one hour ago and an interval of 86,400 s,
        // adding the interval to the old time would give 23 hours from now, but a full day is
        // expected.
        QCOMPARE(rep.scheduledTime(), f.now() + kDay);
        QCOMPARE(rep.currentRecurrences(), 3);
        // Moving the repetition on happens in memory only; the store keeps the old time until
        // something else causes a write.
        QCOMPARE(f.store.stored(), stored);
        f.clock.advance(0);
        QCOMPARE(f.texts(), QStringList { "pendiente" });
        QCOMPARE(idsOf(f.service->scheduledMessages()), QStringList { "rep" });
        f.clock.advance(kDay);
        QCOMPARE(f.texts(), (QStringList { "pendiente", "diario" }));
    }

    void refusedSendStaysScheduled_data()
    {
        QTest::addColumn<bool>("recurring");
        QTest::newRow("one-time") << false;
        QTest::newRow("recurring, max 1") << true;
    }
    void refusedSendStaysScheduled()
    {
        QFETCH(bool, recurring);
        Fixture f;
        // From here on the callback records each offer but answers no, as an engine does when it
        // cannot send.
        f.accept = false;
        const auto r = f.service->scheduleMessage("#canal", "hola", f.now() + kMinute, recurring,
                                                  recurring ? std::optional<qint64>(3600) : std::nullopt,
                                                  recurring ? std::optional<int>(1) : std::nullopt);
        f.clock.advance(kMinute);
        QCOMPARE(f.sent.size(), 1); // offered, refused
        QCOMPARE(idsOf(f.service->scheduledMessages()), QStringList { r.id });
        QCOMPARE(f.service->waitingIds(), QStringList { r.id });
        QCOMPARE(storedArray(f.store).size(), 1);
        // A refused offer uses up no repetition, otherwise a limit of 1 could run out before
        // anything was sent.
        QCOMPARE(f.service->scheduledMessages().constFirst().currentRecurrences(), 0);

        // Offered again on the retry tick until it is taken.
        f.clock.advance(ScheduledMessagesService::kRetryIntervalMs);
        QCOMPARE(f.sent.size(), 2);
        f.accept = true;
        // Worked out before the clock moves: it is the time of the coming tick, the first one
        // whose offer is accepted.
        const qint64 takenAt = f.now() + ScheduledMessagesService::kRetryIntervalMs;
        f.clock.advance(ScheduledMessagesService::kRetryIntervalMs);
        QCOMPARE(f.sent.size(), 3);
        QVERIFY(f.service->waitingIds().isEmpty());
        if (!recurring) {
            QVERIFY(f.service->scheduledMessages().isEmpty());
        } else {
            // The repetition counts from the sending that went out.
            QCOMPARE(f.service->scheduledMessages().constFirst().scheduledTime(), takenAt + kHour);
            f.clock.advance(kHour);
            // Two refused offers, the first accepted one and its single repetition make 4; with a
            // limit of 1 the message is then finished.
            QCOMPARE(f.sent.size(), 4);
            QVERIFY(f.service->scheduledMessages().isEmpty());
        }
        f.clock.advance(kDay);
        QCOMPARE(f.sent.size(), recurring ? 4 : 3);
        // The retry timer has to stop once nothing is waiting, or it would still be pending here.
        QCOMPARE(f.clock.pendingCount(), 0);
    }

    void withoutSendCallbackTheMessageIsConsumed()
    {
        Fixture f;
        // With no callback nobody can refuse, so the message counts as taken and is removed
        // instead of waiting for a retry.
        f.service->onSend = nullptr;
        QVERIFY(f.service->scheduleMessage("#canal", "nadie", f.now() + 1).ok());
        f.clock.advance(1);
        QVERIFY(f.service->scheduledMessages().isEmpty());
    }

    // --- through the engine, against the scripted server -------------------

    void sendsThroughTheEngine_data()
    {
        QTest::addColumn<QString>("conversation");
        QTest::addColumn<QString>("line");
        QTest::newRow("channel") << "#canal"
                                 << "PRIVMSG #canal :a su hora";
        QTest::newRow("private") << "Bea"
                                 << "PRIVMSG Bea :a su hora";
    }
    void sendsThroughTheEngine()
    {
        QFETCH(QString, conversation);
        QFETCH(QString, line);
        EngineHarness h;
        QVERIFY(h.registerAndJoin("#canal"));
        TestStore store;
        // The service shares the harness clock, so advancing it moves the message's timer and the
        // engine's time together.
        ScheduledMessagesService service(store, h.clock, h.engine.get());
        service.onSend = ScheduledMessagesService::sendThrough(*h.engine);
        QVERIFY(service.scheduleMessage(conversation, "a su hora", h.clock.nowMs() + kMinute).ok());
        h.clock.advance(kMinute);
        // Escaped and anchored at both ends, so the whole line must match and nothing extra may
        // surround it.
        QVERIFY(h.server.waitForLine(QRegularExpression("^" + QRegularExpression::escape(line) + "$")));
        QVERIFY(service.scheduledMessages().isEmpty());
    }

    // Which conversations wait for their join is the server's to say: its
    // channel prefixes name the channels; a nick's line goes out at once.
    void channelsByTheServersPrefixesWaitForTheirJoin_data()
    {
        QTest::addColumn<QString>("chanTypes");
        QTest::addColumn<QString>("conversation");
        QTest::addColumn<bool>("waits");
        // The name begins with "!", which is a channel only because the server lists that prefix.
        QTest::newRow("channel of the server's own prefix") << "#&!"
                                                            << "!sala" << true;
        // The opposite case: "&" often marks a channel, but this server lists only "#", so "&bea"
        // is treated as a nick and its line does not wait.
        QTest::newRow("nick by a prefix the server leaves out") << "#"
                                                                << "&bea" << false;
    }
    void channelsByTheServersPrefixesWaitForTheirJoin()
    {
        QFETCH(QString, chanTypes);
        QFETCH(QString, conversation);
        QFETCH(bool, waits);
        EngineHarness h;
        QVERIFY(h.registerAndJoin("#canal"));
        // The prefixes are announced before the message is scheduled, so they are in force
        // whenever the service or the engine judges the name.
        QVERIFY(h.sendAndWait(":irc.test 005 ana CHANTYPES=" + chanTypes + " :are supported by this server"));
        TestStore store;
        ScheduledMessagesService service(store, h.clock, h.engine.get());
        service.onSend = ScheduledMessagesService::sendThrough(*h.engine);
        const auto r = service.scheduleMessage(conversation, "a su hora", h.clock.nowMs() + kMinute);
        QVERIFY(r.ok());
        h.clock.advance(kMinute);
        const QString line = "PRIVMSG " + conversation + " :a su hora";
        if (waits) {
            // The channel is joined first; the line waits for the join.
            QVERIFY(h.server.waitForLine(QRegularExpression("^JOIN " + QRegularExpression::escape(conversation) + "$")));
            // Lets pending traffic arrive first; without it, the absence of the line could just
            // mean it was still on its way.
            h.settle();
            QVERIFY(h.clientLines().filter(line).isEmpty());
            QCOMPARE(service.waitingIds(), QStringList { r.id });
        } else {
            QVERIFY(h.server.waitForLine(QRegularExpression("^" + QRegularExpression::escape(line) + "$")));
            QVERIFY(service.scheduledMessages().isEmpty());
        }
    }

    // The service and its callback were both made from the engine and outlive it here, so both
    // must notice that it is gone.
    void engineGoneBeforeTheMessageFallsDue()
    {
        EngineHarness h;
        QVERIFY(h.registerAndJoin("#canal"));
        TestStore store;
        ScheduledMessagesService service(store, h.clock, h.engine.get());
        service.onSend = ScheduledMessagesService::sendThrough(*h.engine);
        const auto r = service.scheduleMessage("#canal", "sin motor", h.clock.nowMs() + kMinute);
        QVERIFY(r.ok());

        // The engine ends first: the send is refused, not made on a dead
        // object, and the message is kept.
        h.engine.reset();
        h.clock.advance(kMinute);
        QCOMPARE(service.waitingIds(), QStringList { r.id });
        QCOMPARE(storedArray(store).size(), 1);
    }

    void dueWhileDisconnectedIsSentAfterJoin()
    {
        EngineHarness h;
        TestStore store;
        ScheduledMessagesService service(store, h.clock, h.engine.get());
        service.onSend = ScheduledMessagesService::sendThrough(*h.engine);
        const auto r = service.scheduleMessage("#canal", "te esperaba", h.clock.nowMs() + kMinute);
        QVERIFY(r.ok());

        // Covers the due time and three retry ticks without a connection: each of them must leave
        // the message waiting and stored.
        h.clock.advance(kMinute + 3 * ScheduledMessagesService::kRetryIntervalMs);
        QCOMPARE(service.waitingIds(), QStringList { r.id });
        QCOMPARE(storedArray(store).size(), 1);

        // Connected and registered, channel not yet joined: still waiting.
        QVERIFY(h.connect());
        QVERIFY(h.welcome());
        // A retry tick passes while the client is registered but not in the channel, so being
        // connected is not enough to send.
        h.clock.advance(ScheduledMessagesService::kRetryIntervalMs);
        h.settle();
        QVERIFY(h.clientLines().filter("PRIVMSG #canal").isEmpty());
        QCOMPARE(service.waitingIds(), QStringList { r.id });

        // The join is confirmed: it goes out once, on the next turn.
        h.engine->joinChannel("#canal");
        QVERIFY(h.server.waitForLine(QRegularExpression("^JOIN #canal$")));
        // The server's echo of our own JOIN is what confirms the join; sending the command alone
        // does not.
        QVERIFY(h.sendAndWait(":ana!u@h JOIN #canal"));
        // No time passes, so the next retry tick cannot be the cause: the confirmed join itself
        // must bring the waiting message forward.
        h.clock.advance(0);
        QVERIFY(h.server.waitForLine(QRegularExpression("^PRIVMSG #canal :te esperaba$")));
        QVERIFY(service.scheduledMessages().isEmpty());
        QCOMPARE(store.stored(), QString("[]"));
        // Three more retry intervals give a message wrongly kept as waiting the chance to go out
        // again before the lines are counted.
        h.clock.advance(3 * ScheduledMessagesService::kRetryIntervalMs);
        h.settle();
        QCOMPARE(h.clientLines().filter("PRIVMSG #canal").size(), 1);
    }
};

WL_TEST_GUILESS_MAIN(TstScheduledMessagesService)
#include "tst_scheduled_messages_service.moc"
