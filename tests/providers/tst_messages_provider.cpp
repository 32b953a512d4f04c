// The message store: how lines are added, replaced and removed, the delayed
// save and its stored form, loading, history pages and on-demand requests.

#include "manual_time_source.h"
#include "message_list_model.h"
#include "platform/preference_store.h"
#include "platform/secure_store.h"
#include "providers/irc_provider.h"
#include "providers/messages_provider.h"
#include "scripted_irc_server.h"
#include "services/chat_history_service.h"
#include "test_env.h"
#include "test_main.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

constexpr qint64 kT0 = 1'700'000'000'000;

// Counts the writes of each key.
class CountingPreferences final : public PreferenceStore {
public:
    std::optional<QVariant> value(const QString& key) const override
    {
        if (!_values.contains(key))
            return std::nullopt;
        return _values.value(key);
    }
    void setValue(const QString& key, const QVariant& value) override
    {
        _values.insert(key, value);
        writes[key] += 1;
        writeTimes[key] << clock->nowMs();
    }
    void remove(const QString& key) override { _values.remove(key); }
    bool contains(const QString& key) const override { return _values.contains(key); }
    QStringList keys() const override { return _values.keys(); }

    QHash<QString, int> writes;
    QHash<QString, QList<qint64>> writeTimes;
    ManualTimeSource* clock = nullptr;

private:
    QHash<QString, QVariant> _values;
};

IRCMessage msg(const QString& nick, const QString& chan, const QString& text, qint64 t, IRCMessage::Options o = {})
{
    return IRCMessage(nick, chan, text, t, o);
}

QString describe(const IRCMessage& m)
{
    return m.nick() + '|' + m.channel() + '|' + m.message() + (m.isPending() ? "|P" : "") + '|'
        + m.messageId().value_or(QString());
}

// A server's chat line for the intake: msgid and server-time tags, and
// the batch it belongs to when given.
QString privmsgLine(const QString& nick, const QString& target, const QString& text, qint64 t,
                    const QString& msgid = QString(), const QString& batch = QString())
{
    QString tags = QStringLiteral("time=") + QDateTime::fromMSecsSinceEpoch(t, Qt::UTC).toString(Qt::ISODateWithMs);
    if (!msgid.isEmpty())
        tags += QStringLiteral(";msgid=") + msgid;
    if (!batch.isEmpty())
        tags += QStringLiteral(";batch=") + batch;
    return QStringLiteral("@%1 :%2!u@h.example PRIVMSG %3 :%4").arg(tags, nick, target, text);
}

QStringList describeAll(const QList<IRCMessage>& list)
{
    QStringList out;
    for (const IRCMessage& m : list)
        out << describe(m);
    return out;
}

QString storedList(const QList<IRCMessage>& list)
{
    QByteArray out = "[";
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i)
            out += ',';
        list[i].toJson().writeTo(out);
    }
    return QString::fromUtf8(out + "]");
}

struct Fixture {
    ManualTimeSource clock { kT0 };
    CountingPreferences prefs;
    MemorySecureStore secrets;
    ChatHistoryService history { QString(), clock };
    std::unique_ptr<ProviderScope> scope;

    explicit Fixture(std::optional<QString> stored = std::nullopt, std::optional<bool> enabled = std::nullopt)
    {
        prefs.clock = &clock;
        if (stored)
            prefs.setString(MessagesNotifier::kPreferenceKey, *stored);
        if (enabled)
            prefs.setBool(HistoryEnabledNotifier::kPreferenceKey, *enabled);
        prefs.writes.clear();
        prefs.writeTimes.clear();
        scope = std::make_unique<ProviderScope>(prefs, secrets, clock);
        scope->setChatHistory(&history);
    }
    MessagesNotifier& store() { return scope->read(messagesProvider); }
    IRCService& engine() { return scope->read(ircServiceProvider); }
    HistoryLoadingNotifier& loading() { return scope->read(historyLoadingProvider); }
    int saves() const { return prefs.writes.value(MessagesNotifier::kPreferenceKey); }
    // Server lines through the engine's intake.
    void line(const QString& l) { engine().handleIncomingLine(l); }
    void say(const QString& nick, const QString& target, const QString& text, qint64 t, const QString& msgid = QString())
    {
        line(privmsgLine(nick, target, text, t, msgid));
    }
    // A chathistory page for `target`: its lines, then the batch end.
    void historyPage(const QString& target, const QStringList& lines)
    {
        const QString ref = QStringLiteral("h%1").arg(++batches);
        line(QStringLiteral(":irc.test BATCH +%1 chathistory %2").arg(ref, target));
        for (const QString& l : lines)
            line(QStringLiteral("@batch=%1;").arg(ref) + l.mid(1));
        line(QStringLiteral(":irc.test BATCH -%1").arg(ref));
    }
    int batches = 0;
};

// The scope's engine on a scripted server, registered, with chat history.
struct ConnectedFixture : Fixture {
    ScriptedIrcServer server;
    bool ok = false;

    explicit ConnectedFixture(bool withHistoryCap = true)
    {
        if (!server.listen())
            return;
        DeploymentSettings::setInstance(loopbackDeploymentSettings(server.address()));
        std::optional<std::optional<AsyncError>> result;
        engine().connect(server.host(), "ana", server.port(), false, std::nullopt,
                         [&](std::optional<AsyncError> e) { result = e; });
        if (!QTest::qWaitFor([&] { return result.has_value(); }, 5000) || result->has_value() || !server.waitForConnection())
            return;
        server.send(":irc.test 001 ana :Bienvenido");
        if (!QTest::qWaitFor([&] { return engine().isRegistered(); }, 5000))
            return;
        if (withHistoryCap) {
            server.send(QStringLiteral(":irc.test CAP ana ACK :") + MessagesNotifier::kChathistoryCap);
            if (!QTest::qWaitFor([&] { return engine().hasCap(MessagesNotifier::kChathistoryCap); }, 5000))
                return;
        }
        ok = true;
    }
    // What the engine asked for so far, all of it arrived.
    QStringList historyRequests()
    {
        const QString token = QString::number(++syncs);
        engine().sendRaw(ScriptedIrcServer::kSyncPrefix + token);
        if (!server.waitForSync(token))
            return { QStringLiteral("(the server got nothing)") };
        return server.texts().filter(QRegularExpression("^CHATHISTORY "));
    }
    int syncs = 0;
};

} // namespace

class TstMessagesProvider : public QObject {
    Q_OBJECT

private slots:
    // Which stored entry an incoming message replaces, if any.
    void incomingMessageRules_data()
    {
        QTest::addColumn<QList<IRCMessage>>("stored");
        QTest::addColumn<IRCMessage>("incoming");
        QTest::addColumn<int>("replacedRow"); // -1: appended, -2: ignored

        const IRCMessage pending = msg("ana", "#Sala", "  hola ", kT0, { .isPending = true, .pendingId = "p1" });
        const IRCMessage other = msg("beto", "#sala", "otra", kT0, { .messageId = "srv-9" });
        const QList<IRCMessage> base { other, pending };

        QTest::newRow("new line appended") << base << msg("beto", "#sala", "nueva", kT0 + 1, { .messageId = "srv-10" }) << -1;
        QTest::newRow("same pending id") << base << msg("ana", "#sala", "hola", kT0, { .pendingId = "p1", .messageId = "srv-1" }) << 1;
        QTest::newRow("echo 4.9 s later, other case") << base << msg("ana", "#SALA", "hola", kT0 + 4999, { .messageId = "srv-1" }) << 1;
        QTest::newRow("echo 4.9 s earlier") << base << msg("ana", "#sala", "hola  ", kT0 - 4999) << 1;
        QTest::newRow("echo 5.0 s later") << base << msg("ana", "#sala", "hola", kT0 + 5000, { .messageId = "srv-1" }) << -1;
        QTest::newRow("echo from another nick") << base << msg("Ana", "#sala", "hola", kT0 + 10) << -1;
        QTest::newRow("echo with other text") << base << msg("ana", "#sala", "hola!", kT0 + 10) << -1;
        QTest::newRow("pending never takes the echo rule")
            << base << msg("ana", "#sala", "hola", kT0 + 10, { .isPending = true, .pendingId = "p2" }) << -1;
        QTest::newRow("pending with a stored id") << base << msg("beto", "#sala", "editada", kT0, { .isPending = true, .messageId = "srv-9" }) << 0;
        QTest::newRow("same message id") << base << msg("beto", "#sala", "editada", kT0, { .messageId = "srv-9", .isEdited = true }) << 0;
        const IRCMessage local = msg("ana", "#sala", "enviada", kT0, { .messageId = "msg_1_2" });
        QTest::newRow("engine adopted the server id")
            << QList<IRCMessage> { local, other } << msg("ana", "#sala", "enviada", kT0 + 3, { .pendingId = "msg_1_2", .messageId = "srv-77" }) << 0;
        QTest::newRow("raw gift line ignored") << base << msg("beto", "#sala", "\x01GIFT 5 ana\x01", kT0) << -2;
        QTest::newRow("gift without closing byte stored") << base << msg("beto", "#sala", "\x01GIFT 5 ana", kT0) << -1;
    }
    void incomingMessageRules()
    {
        QFETCH(QList<IRCMessage>, stored);
        QFETCH(IRCMessage, incoming);
        QFETCH(int, replacedRow);

        Fixture f;
        MessagesNotifier& store = f.store();
        store._updateStateAndSave(stored);
        MessageListModel model(store);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changedRows(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&store, &NotifierBase::changed);
        const QList<IRCMessage> snapshot = store.state();

        // Pending copies and adopted echoes are made by the engine's send
        // path, not by any server line: the store's entry takes them.
        store._onMessage(incoming);

        QList<IRCMessage> expected = stored;
        if (replacedRow >= 0)
            expected[replacedRow] = incoming;
        else if (replacedRow == -1)
            expected.append(incoming);
        QCOMPARE(describeAll(store.state()), describeAll(expected));
        QCOMPARE(describeAll(snapshot), describeAll(stored)); // a reader's copy stays as it was
        QCOMPARE(changed.count(), replacedRow == -2 ? 0 : 1);
        QCOMPARE(inserted.count(), replacedRow == -1 ? 1 : 0);
        QCOMPARE(changedRows.count(), replacedRow >= 0 ? 1 : 0);
        if (replacedRow >= 0)
            QCOMPARE(changedRows.first().at(0).value<QModelIndex>().row(), replacedRow);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(model.rowCount(), expected.size());
        // Once the engine's own echo was adopted, a later update of that
        // line finds it under the server's id.
        if (QByteArray(QTest::currentDataTag()) == "engine adopted the server id") {
            store._onMessage(msg("ana", "#sala", "enviada", kT0 + 3, { .messageId = "srv-77", .isEdited = true }));
            QCOMPARE(store.state().size(), 2);
            QVERIFY(store.state().at(0).isEdited());
        }
    }

    // A gift line is kept as the gift it gives, an action of its sender,
    // never as the line: a new one, the sender's own copy and the server's
    // echo of it that takes its place.
    void giftLinesAreKeptAsTheGift_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown"); // empty: kept as it came
        const QString zw(QChar(0x200B));
        QTest::newRow("to a nick") << zw + "GIFT 🌹|Rosa|50|beto|Ana" + zw << "ha enviado un regalo a Ana: 🌹 Rosa";
        QTest::newRow("no recipient") << zw + "GIFT 🔥|Fuego|350|beto" + zw << "ha enviado un regalo: 🔥 Fuego";
        QTest::newRow("no emoji, no spaces") << "GIFT |Regalo|x|beto|Ana"
                                             << "ha enviado un regalo a Ana: 🎁 Regalo";
        QTest::newRow("three fields is text") << zw + "GIFT 🌹|Rosa|50" + zw << "";
        QTest::newRow("mid-sentence is text") << "mi GIFT 🌹|Rosa|50|beto|Ana"
                                              << "";
    }
    void giftLinesAreKeptAsTheGift()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        Fixture f;
        MessagesNotifier& store = f.store();
        store._onMessage(msg("beto", "#sala", text, kT0, { .messageId = "msg_1_2" }));
        QCOMPARE(store.state().size(), 1);
        const IRCMessage kept = store.state().first();
        QCOMPARE(kept.message(), shown.isEmpty() ? text : shown);
        QCOMPARE(kept.isAction(), !shown.isEmpty());
        QCOMPARE(kept.nick(), QString("beto"));
        QCOMPARE(kept.time(), kT0);
        // The server's echo of the own line takes the place of the local copy.
        store._onMessage(msg("beto", "#sala", text, kT0 + 3, { .pendingId = "msg_1_2", .messageId = "srv-7" }));
        QCOMPARE(store.state().size(), 1);
        QCOMPARE(store.state().first().messageId(), QString("srv-7"));
        QCOMPARE(store.state().first().message(), kept.message());
    }

    // Up to 2000 nothing is dropped; the 2001st leaves the newest 1500, and
    // lookups by id still find the right rows afterwards.
    void trimKeepsNewestAndIndexes()
    {
        Fixture f;
        MessagesNotifier& store = f.store();
        MessageListModel model(store);
        for (int i = 0; i < 2000; ++i)
            f.say("beto", "#sala", QString::number(i), kT0 + i, QStringLiteral("id%1").arg(i));
        QCOMPARE(store.state().size(), 2000);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        f.say("beto", "#sala", "2000", kT0 + 2000, "id2000");
        QCOMPARE(store.state().size(), 1500);
        QCOMPARE(model.rowCount(), 1500);
        QCOMPARE(store.state().first().message(), "501");
        QCOMPARE(store.state().last().message(), "2000");
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.first().at(1).toInt(), 0);
        QCOMPARE(removed.first().at(2).toInt(), 500);

        f.say("beto", "#sala", "cambiado", kT0, "id700");
        QCOMPARE(store.state().at(199).message(), "cambiado");
        f.say("beto", "#sala", "vuelve", kT0, "id3"); // dropped before
        QCOMPARE(store.state().size(), 1501);
        QCOMPARE(store.state().last().message(), "vuelve");
    }

    // With a window drawing, lines that come after the frame's budget is
    // spent wait; the next period takes them in arrival order, plain new
    // lines as one change per run, the others (a replacement by id, an own
    // line's echo) each as it would have been taken at once. Nothing is
    // lost or repeated, and what a reader sees at the end is what it would
    // have seen without the budget.
    void linesPastTheBudgetWaitInOrder_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<int>("insertsWhenTaken");

        // "n<id>" a new line with that id, "r<id>" the same id edited,
        // "s" an own line sent (pending), "e" its echo.
        QStringList plain;
        for (int i = 1; i <= 300; ++i)
            plain << QStringLiteral("n%1").arg(i);
        QTest::newRow("a flood of new lines: two runs") << plain << 2;
        QTest::newRow("an edit of a waiting line splits the run")
            << QStringList { "n1", "n2", "r1", "n3", "n4" } << 2;
        QTest::newRow("an edit of a line taken before")
            << QStringList { "n2", "r0", "n3" } << 2;
        QTest::newRow("an own line and its echo") << QStringList { "n1", "s", "n2", "e", "n3" } << 4;
    }
    void linesPastTheBudgetWaitInOrder()
    {
        QFETCH(QStringList, script);
        QFETCH(int, insertsWhenTaken);

        const auto play = [&](Fixture& f, bool budgeted) {
            f.say("beto", "#sala", "primera", kT0, "id0");
            FrameBudget& budget = f.scope->read(frameBudgetProvider);
            if (budgeted) {
                // A clock that stands still: one period lasts until the next frame.
                budget.setClock([] { return qint64(0); });
                budget.setLimited(true);
                budget.charge(FrameBudget::kBudgetNs);
            }
            for (const QString& step : script) {
                const QString id = QStringLiteral("id") + step.mid(1);
                if (step.startsWith('n'))
                    f.say("beto", "#sala", step, kT0 + 1, id);
                else if (step.startsWith('r'))
                    f.say("beto", "#sala", QStringLiteral("editada ") + step, kT0 + 1, id);
                else if (step == "s")
                    f.store()._onMessage(msg("ana", "#sala", "mía", kT0 + 1, { .isPending = true, .pendingId = "p1" }));
                else if (step == "e")
                    f.store()._onMessage(msg("ana", "#sala", "mía", kT0 + 2, { .messageId = "srv-e" }));
            }
        };

        Fixture direct;
        MessageListModel directModel(direct.store());
        play(direct, false);
        QCOMPARE(direct.store().waitingLines(), 0);

        Fixture f;
        MessagesNotifier& store = f.store();
        MessageListModel model(store);
        play(f, true);
        QCOMPARE(store.state().size(), 1);
        QVERIFY(store.waitingLines() > 0);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        f.scope->read(frameBudgetProvider).beginPeriod();
        QCOMPARE(store.waitingLines(), 0);
        QCOMPARE(inserted.count(), insertsWhenTaken);
        QCOMPARE(describeAll(store.state()), describeAll(direct.store().state()));
        QCOMPARE(model.rowCount(), directModel.rowCount());
    }

    // Anything else that touches the list takes the waiting lines first:
    // a clear of another channel keeps them, in order, before its own work.
    void otherChangesTakeWaitingLinesFirst()
    {
        Fixture f;
        MessagesNotifier& store = f.store();
        FrameBudget& budget = f.scope->read(frameBudgetProvider);
        budget.setClock([] { return qint64(0); });
        budget.setLimited(true);
        budget.charge(FrameBudget::kBudgetNs);
        f.say("beto", "#sala", "uno", kT0, "a1");
        f.say("beto", "#otra", "dos", kT0, "a2");
        f.say("beto", "#sala", "tres", kT0, "a3");
        QCOMPARE(store.waitingLines(), 3);
        QVERIFY(!store.clearChannelHistory("#otra").has_value());
        QCOMPARE(store.waitingLines(), 0);
        QCOMPARE(describeAll(store.state()), (QStringList { "beto|#sala|uno|a1", "beto|#sala|tres|a3" }));

        // Without a window drawing, nothing waits.
        budget.setLimited(false);
        budget.charge(FrameBudget::kBudgetNs);
        f.say("beto", "#sala", "cuatro", kT0, "a4");
        QCOMPARE(store.waitingLines(), 0);
        QCOMPARE(store.state().last().message(), "cuatro");
    }

    void onlyNewLinesReachTheDjDetector()
    {
        struct Recorder : LiveDjDetector {
            QStringList seen;
            void processQuillonMessage(const IRCMessage& m) override { seen << m.message(); }
        } recorder;
        Fixture f;
        f.store().setDjDetector(&recorder);
        f.say("quillon", "#radio", "Ahora suena: algo", kT0, "r1");
        f.say("quillon", "#radio", "Ahora suena: otra", kT0, "r1");
        QCOMPARE(recorder.seen, QStringList { "Ahora suena: algo" }); // the replacement is not shown to it
        f.store().setDjDetector(nullptr);
    }

    void pendingRemoval()
    {
        Fixture f;
        MessagesNotifier& store = f.store();
        store._updateStateAndSave({ msg("ana", "#a", "uno", kT0, { .isPending = true, .pendingId = "p1" }),
                                    msg("ana", "#b", "dos", kT0, { .isPending = true, .pendingId = "p2" }),
                                    msg("ana", "#b", "tres", kT0, { .messageId = "x" }) });
        MessageListModel model(store);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&store, &NotifierBase::changed);
        // The engine names only its own pending copies; the store's entry
        // takes any pair, so that a mismatched conversation can be given.
        store._onPendingRemoved("#otra", "nope");
        QCOMPARE(changed.count(), 0);
        store._onPendingRemoved("#otra", "p2"); // the conversation is not consulted
        QCOMPARE(describeAll(store.state()), (QStringList { "ana|#a|uno|P|", "ana|#b|tres|x" }));
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.first().at(1).toInt(), 1);
        // Indexes follow the removal.
        f.say("ana", "#b", "tres!", kT0, "x");
        QCOMPARE(store.state().at(1).message(), "tres!");
    }

    // Three changes within 1 s: one write, 1 s after the third; none with
    // the switch off.
    void saveIsDebounced()
    {
        Fixture f;
        MessagesNotifier& store = f.store();
        f.clock.advance(0); // the switch and the (empty) load
        for (int i = 0; i < 3; ++i) {
            f.say("beto", "#sala", QString::number(i), f.clock.nowMs());
            f.clock.advance(400);
        }
        QCOMPARE(f.saves(), 0);
        f.clock.advance(599);
        QCOMPARE(f.saves(), 0);
        f.clock.advance(1);
        QCOMPARE(f.saves(), 1);
        QCOMPARE(f.prefs.writeTimes.value(MessagesNotifier::kPreferenceKey).first(), kT0 + 800 + 1000);
        f.clock.advance(5000);
        QCOMPARE(f.saves(), 1);

        f.scope->read(historyEnabledProvider).setEnabled(false);
        QCOMPARE(f.prefs.getBool(HistoryEnabledNotifier::kPreferenceKey), std::optional<bool>(false));
        f.say("beto", "#sala", "otra", f.clock.nowMs());
        f.clock.advance(2000);
        QCOMPARE(f.saves(), 1);
        QCOMPARE(store.state().size(), 4);
    }

    // Steady traffic over the real intake (one line every 200 ms for 20 s)
    // cannot put the save off: the list is written at most 5 s after its
    // first unsaved change, and a new scope over the same store restores
    // what was written.
    void steadyTrafficIsSaved()
    {
        ConnectedFixture f(false);
        QVERIFY(f.ok);
        MessagesNotifier& store = f.store();
        f.clock.advance(0); // the switch and the (empty) load
        constexpr int kLines = 100;
        constexpr qint64 kEveryMs = 200;
        for (int i = 0; i < kLines; ++i) {
            f.server.send(QStringLiteral(":beto!b@h PRIVMSG #sala :linea %1").arg(i));
            QTRY_COMPARE(store.state().size(), qsizetype(i + 1));
            f.clock.advance(kEveryMs);
        }
        const QList<qint64> writes = f.prefs.writeTimes.value(MessagesNotifier::kPreferenceKey);
        QVERIFY2(writes.size() >= 3, qPrintable(QString::number(writes.size())));
        qint64 last = kT0;
        for (const qint64 t : writes) {
            QVERIFY(t - last <= MessagesNotifier::kSaveMaxDelayMs);
            last = t;
        }

        ProviderScope again(f.prefs, f.secrets, f.clock);
        again.setChatHistory(&f.history);
        const MessagesNotifier& restored = again.read(messagesProvider);
        f.clock.advance(0);
        const qsizetype kept = restored.state().size();
        QVERIFY(kept >= kLines - MessagesNotifier::kSaveMaxDelayMs / kEveryMs);
        QCOMPARE(describeAll(restored.state()), describeAll(store.state().mid(0, kept)));
    }

    // What waits for its delayed save is written when the store ends (the
    // application quitting ends it).
    void pendingSaveIsWrittenAtTheEnd()
    {
        Fixture f;
        f.store();
        f.clock.advance(0);
        f.say("beto", "#sala", "ultima", f.clock.nowMs(), "u1");
        f.clock.advance(MessagesNotifier::kSaveDebounceMs / 2);
        QCOMPARE(f.saves(), 0);
        f.scope.reset();
        QCOMPARE(f.saves(), 1);

        ProviderScope again(f.prefs, f.secrets, f.clock);
        again.setChatHistory(&f.history);
        const MessagesNotifier& restored = again.read(messagesProvider);
        f.clock.advance(0);
        QCOMPARE(describeAll(restored.state()), QStringList { "beto|#sala|ultima|u1" });
    }

    // Grouped by conversation in order of first appearance, each group by
    // time, the newest 100 of each.
    void storedForm()
    {
        QList<IRCMessage> list;
        list << msg("x", "#B", "b0", kT0 + 5);
        for (int i = 0; i < 150; ++i) // out of order: odd ones later in time first
            list << msg("y", i % 2 ? "#a" : "#A", QString::number(i), kT0 + (i % 2 ? 1000 + i : i));
        list << msg("x", "#b", "b1", kT0 + 1);
        const QJsonArray a = QJsonDocument::fromJson(MessagesNotifier::encodeStoredList(list)).array();
        QCOMPARE(a.size(), 102);
        QCOMPARE(a.at(0).toObject().value("message").toString(), "b1");
        QCOMPARE(a.at(1).toObject().value("message").toString(), "b0");
        qint64 last = 0;
        for (int i = 2; i < a.size(); ++i) {
            const qint64 t = a.at(i).toObject().value("timestamp").toInteger();
            QVERIFY(t >= last);
            last = t;
        }
        QCOMPARE(a.at(2).toObject().value("message").toString(), "100"); // even 100..148 then odd 1..149
        QCOMPARE(a.at(101).toObject().value("message").toString(), "149");
    }

    void loadStoredList_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("expected");
        const IRCMessage a = msg("ana", "#s", "uno", kT0, { .messageId = "m1" });
        const IRCMessage a2 = msg("beto", "#s", "copia", kT0 + 1, { .messageId = "m1" });
        const IRCMessage b = msg("ana", "#s", "sin id", kT0 + 2);
        QTest::newRow("duplicate ids keep the first") << storedList({ a, b, a2, b }) << QStringList { describe(a), describe(b) };
        QTest::newRow("not JSON") << "{no" << QStringList {};
        QTest::newRow("not an array") << "{}" << QStringList {};
        QTest::newRow("a malformed element") << "[" + storedList({ a }).mid(1, -1).chopped(1) + ",{\"nick\":1}]" << QStringList {};
        QTest::newRow("empty") << "" << QStringList {};
    }
    void loadStoredList()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, expected);
        Fixture f(stored);
        MessagesNotifier& store = f.store();
        QVERIFY(store.state().isEmpty()); // nothing before the event loop turns
        f.clock.advance(0);
        QCOMPARE(describeAll(store.state()), expected);
        QCOMPARE(f.saves(), 0);
    }

    // The first load keeps what arrived while it ran; turning the switch
    // off and on again replaces the list with the stored one. A switch
    // stored as off loads nothing.
    void loadMergesFirstThenReplaces()
    {
        const IRCMessage old1 = msg("ana", "#s", "vieja", kT0 - 100, { .messageId = "o1" });
        const IRCMessage dup = msg("ana", "#s", "repetida", kT0 - 50, { .messageId = "n1" });
        Fixture f(storedList({ old1, dup }));
        MessagesNotifier& store = f.store();
        MessageListModel model(store);
        const IRCMessage fresh = msg("beto", "#s", "nueva", kT0, { .messageId = "n1" });
        f.say("beto", "#s", "nueva", kT0, "n1");
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        f.clock.advance(0);
        QCOMPARE(describeAll(store.state()), (QStringList { describe(old1), describe(fresh) }));
        QCOMPARE(inserted.count(), 1);
        f.say("beto", "#s", "nueva!", kT0, "n1");
        QCOMPARE(store.state().at(1).message(), "nueva!"); // indexes follow the prepend

        HistoryEnabledNotifier& sw = f.scope->read(historyEnabledProvider);
        sw.setEnabled(false);
        sw.setEnabled(true);
        f.clock.advance(0);
        QCOMPARE(describeAll(store.state()), (QStringList { describe(old1), describe(dup) }));

        Fixture off(storedList({ old1 }), false);
        off.store();
        off.clock.advance(0);
        QVERIFY(off.store().state().isEmpty());
    }

    void historyBatches()
    {
        Fixture f;
        MessagesNotifier& store = f.store();
        const IRCMessage known = msg("ana", "#s", "ya", kT0, { .messageId = "k1" });
        store._updateStateAndSave({ known });
        f.clock.advance(1000);
        const int savesBefore = f.saves();
        MessageListModel model(store);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

        f.historyPage("#s", { privmsgLine("ana", "#s", "ya", kT0, "k1") });
        QCOMPARE(store.state().size(), 1);
        QVERIFY(store.historyExhausted().contains("#s"));
        QCOMPARE(inserted.count(), 0);

        const IRCMessage later = msg("b", "#s", "2", kT0 - 10, { .messageId = "h2" });
        const IRCMessage earlier = msg("b", "#s", "1", kT0 - 20, { .messageId = "h1" });
        // A page names its target; its lines may name another conversation.
        f.historyPage("#t", { privmsgLine("b", "#s", "2", kT0 - 10, "h2"), privmsgLine("b", "#s", "1", kT0 - 20, "h1"), privmsgLine("ana", "#s", "ya", kT0, "k1") });
        QCOMPARE(describeAll(store.state()), (QStringList { describe(earlier), describe(later), describe(known) }));
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.first().at(2).toInt(), 1);
        QVERIFY(!store.historyExhausted().contains("#t"));
        f.clock.advance(2000);
        QCOMPARE(f.saves(), savesBefore); // a page does not arm the save
        f.say("b", "#s", "2!", kT0, "h2");
        QCOMPARE(store.state().at(1).message(), "2!");
    }

    // Older pages: one request at a time, the next after the batch, the
    // 12 s guard ends the loading mark, no id means exhausted.
    void olderHistoryOnDemand()
    {
        ConnectedFixture f;
        QVERIFY(f.ok);
        MessagesNotifier& store = f.store();
        store._updateStateAndSave({ msg("b", "#Sala", "2", kT0 + 5, { .messageId = "m2" }), msg("b", "#sala", "1", kT0, { .messageId = "m1" }),
                                    msg("b", "pepe", "x", kT0) });
        store.loadOlderHistory("#Sala");
        store.loadOlderHistory("#sala");
        QCOMPARE(f.historyRequests(), (QStringList { "CHATHISTORY BEFORE #Sala msgid=m1 50" }));
        QCOMPARE(f.loading().state(), (QSet<QString> { "#sala" }));

        f.clock.advance(6000);
        f.historyPage("#sala", { privmsgLine("b", "#sala", "0", kT0 - 5, "m0") });
        QVERIFY(f.loading().state().isEmpty());
        store.loadOlderHistory("#sala");
        QCOMPARE(f.historyRequests().size(), 2);
        QCOMPARE(f.historyRequests().last(), "CHATHISTORY BEFORE #sala msgid=m0 50");

        // The answered first request's guard does not end the second one.
        f.clock.advance(6000);
        QVERIFY(store.historyInFlight().contains("#sala"));
        QCOMPARE(f.loading().state(), (QSet<QString> { "#sala" }));
        f.clock.advance(5999);
        QVERIFY(store.historyInFlight().contains("#sala"));
        f.clock.advance(1);
        QVERIFY(!store.historyInFlight().contains("#sala"));
        QVERIFY(f.loading().state().isEmpty());

        store.loadOlderHistory("pepe");
        QVERIFY(store.historyExhausted().contains("pepe"));
        store.loadOlderHistory("pepe");
        store.loadOlderHistory("nadie");
        QCOMPARE(f.historyRequests().size(), 2);
    }

    void guardEndsUnansweredRequest()
    {
        ConnectedFixture f;
        QVERIFY(f.ok);
        MessagesNotifier& store = f.store();
        store._updateStateAndSave({ msg("b", "#s", "1", kT0, { .messageId = "m1" }) });
        store.loadOlderHistory("#s");
        f.clock.advance(MessagesNotifier::kHistoryGuardMs - 1);
        QCOMPARE(f.loading().state(), (QSet<QString> { "#s" }));
        f.clock.advance(1);
        QVERIFY(f.loading().state().isEmpty());
        store.loadOlderHistory("#s");
        QCOMPARE(f.historyRequests().size(), 2);
    }

    void initialHistoryOncePerConnection()
    {
        ConnectedFixture f;
        QVERIFY(f.ok);
        MessagesNotifier& store = f.store();
        store.ensureInitialHistory("#Sala");
        store.ensureInitialHistory("#sala");
        QCOMPARE(f.historyRequests(), (QStringList { "CHATHISTORY LATEST #Sala * 50" }));
        QVERIFY(f.loading().state().isEmpty());
        store.resetHistoryState();
        store.ensureInitialHistory("#sala");
        QCOMPARE(f.historyRequests().size(), 2);
    }

    void nothingWithoutTheCapability()
    {
        ConnectedFixture f(false);
        QVERIFY(f.ok);
        MessagesNotifier& store = f.store();
        store._updateStateAndSave({ msg("b", "#s", "1", kT0, { .messageId = "m1" }) });
        store.loadOlderHistory("#s");
        store.ensureInitialHistory("#s");
        QVERIFY(f.historyRequests().isEmpty());
        QVERIFY(store.historyInFlight().isEmpty());
    }

    // One channel leaves the store, the stored copy and the history files
    // (the engine's lower-cased file too when named in another case);
    // other conversations stay.
    void clearChannelHistory_data()
    {
        QTest::addColumn<QString>("given");
        QTest::newRow("as the engine names it") << "#sala";
        QTest::newRow("in another letter case") << "#Sala";
    }
    void clearChannelHistory()
    {
        QFETCH(QString, given);
        ConnectedFixture f(false);
        QVERIFY(f.ok);
        MessagesNotifier& store = f.store();
        f.say("beto", "#Sala", "uno", kT0, "s1");
        f.say("beto", "#sala", "dos", kT0 + 1, "s2");
        f.say("beto", "#otra", "tres", kT0 + 2, "o1");
        f.say("beto", "ana", "privado", kT0 + 3, "p1");
        const QString server = f.engine().currentServer().value_or(QString());
        QVERIFY(!server.isEmpty());
        const auto filed = [&](const QString& channel) {
            ChatHistoryService::SearchFilters only;
            only.channel = channel;
            return f.history.searchMessages(server, 100, only).size();
        };
        QCOMPARE(filed("#sala"), 2);
        MessageListModel model(store);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        const int savesBefore = f.saves();

        QCOMPARE(store.clearChannelHistory(given), std::nullopt);
        QCOMPARE(describeAll(store.state()), (QStringList { "beto|#otra|tres|o1", "beto|beto|privado|p1" }));
        QCOMPARE(reset.count(), 1);
        QCOMPARE(f.saves(), savesBefore + 1); // at once, not after the debounce
        const auto saved = MessagesNotifier::decodeStoredList(f.prefs.getString(MessagesNotifier::kPreferenceKey).value_or(QString()));
        QVERIFY(saved);
        QCOMPARE(describeAll(*saved), describeAll(store.state()));
        QCOMPARE(filed("#sala"), 0);
        QCOMPARE(filed("#otra"), 1);

        // Nothing left to clear: the list is not reset again.
        QCOMPARE(store.clearChannelHistory(given), std::nullopt);
        QCOMPARE(reset.count(), 1);
    }

    // The private conversation with a nick leaves the store, whatever the
    // letter case it was held under, and the history files of every server
    // that holds it, with no server connected; channels (one named like the
    // nick too) and other people stay, and the stored copy is written at
    // once. A file that stays is reported with its server, and the store's
    // change stands.
    void clearPrivateHistory_data()
    {
        QTest::addColumn<bool>("blocked");
        QTest::newRow("every file goes") << false;
        QTest::newRow("a file stays") << true;
    }
    void clearPrivateHistory()
    {
        QFETCH(bool, blocked);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        ManualTimeSource fileClock { kT0 };
        {
            ChatHistoryService writer(dir.path(), fileClock);
            writer.saveMessage(msg("Bob", "Bob", "uno", kT0), "irc.uno");
            writer.saveMessage(msg("eva", "eva", "otra persona", kT0), "irc.uno");
            writer.saveMessage(msg("Bob", "#bob", "canal", kT0), "irc.uno");
            writer.saveMessage(msg("bob", "bob", "dos", kT0), "irc.dos");
        }
        ChatHistoryService files(dir.path(), fileClock);
        const QString dosFile = dir.path() + "/chat_history/" + ChatHistoryService::fileNameForKey("irc.dos|bob");
        QVERIFY(QFileInfo::exists(dosFile));
        if (blocked) {
            // Lines still waiting to be written, and a folder where their
            // file goes: no file removal takes it.
            files.saveMessage(msg("bob", "bob", "tres", kT0 + 1), "irc.dos");
            QVERIFY(QFile::remove(dosFile));
            QVERIFY(QDir().mkpath(dosFile + "/dentro"));
        }
        Fixture f;
        f.scope->setChatHistory(&files);
        MessagesNotifier& store = f.store();
        QVERIFY(!f.engine().currentServer());
        for (const IRCMessage& m : { msg("Bob", "Bob", "uno", kT0, { .messageId = "b1" }),
                                     msg("bob", "bob", "dos", kT0 + 1, { .messageId = "b2" }),
                                     msg("Bob", "#bob", "canal", kT0 + 2, { .messageId = "c1" }),
                                     msg("Bob", "#sala", "en la sala", kT0 + 3, { .messageId = "c2" }),
                                     msg("eva", "eva", "otra persona", kT0 + 4, { .messageId = "e1" }) })
            store._onMessage(m);
        store.takeWaiting(true);
        const int savesBefore = f.saves();

        const std::optional<QString> failure = store.clearPrivateHistory("BOB");
        QCOMPARE(failure.has_value(), blocked);
        if (blocked)
            QCOMPARE(*failure, "no se pudo eliminar el historial guardado de irc.dos");
        QCOMPARE(describeAll(store.state()),
                 (QStringList { "Bob|#bob|canal|c1", "Bob|#sala|en la sala|c2", "eva|eva|otra persona|e1" }));
        QCOMPARE(f.saves(), savesBefore + 1);
        const auto saved = MessagesNotifier::decodeStoredList(f.prefs.getString(MessagesNotifier::kPreferenceKey).value_or(QString()));
        QVERIFY(saved);
        QCOMPARE(describeAll(*saved), describeAll(store.state()));
        const auto targets = [&](const QString& server) {
            QStringList out;
            for (const IRCMessage& m : files.searchMessages(server, 100))
                out << m.channel();
            out.sort();
            return out;
        };
        QCOMPARE(targets("irc.uno"), (QStringList { "#bob", "eva" }));
        QCOMPARE(targets("irc.dos"), QStringList {});
        QCOMPARE(QFileInfo::exists(dosFile), blocked);
    }

    // The nick service's lines leave the store and the history files of the
    // current server, whatever letter case it wrote them in, and the
    // stored copy is written at once; everyone else's lines stay.
    void nickServiceHistoryIsCleared()
    {
        ConnectedFixture f(false);
        QVERIFY(f.ok);
        MessagesNotifier& store = f.store();
        f.clock.fireDue(); // the switch and the (empty) load
        f.say("NickServ", "ana", "Tu nick está registrado", kT0, "n1");
        f.say("nick", "ana", "Identifícate", kT0 + 1, "n2");
        f.say("NICKSERV", "#sala", "aviso", kT0 + 2, "n3");
        f.say("bea", "#sala", "hola", kT0 + 3, "b1");
        f.say("bea", "ana", "privado", kT0 + 4, "b2");
        f.say("nickname", "ana", "no es el servicio", kT0 + 5, "c1");
        const QString server = *f.engine().currentServer();
        const auto storedTargets = [&] {
            QStringList targets;
            for (const IRCMessage& m : f.history.searchMessages(server, 100))
                targets << m.channel();
            targets.sort();
            return targets;
        };
        QCOMPARE(storedTargets(), (QStringList { "#sala", "#sala", "bea", "nick", "nickname", "nickserv" }));
        const int savesBefore = f.saves();

        store.clearNickServHistory();
        QCOMPARE(describeAll(store.state()),
                 (QStringList { "bea|#sala|hola|b1", "bea|bea|privado|b2", "nickname|nickname|no es el servicio|c1" }));
        QCOMPARE(f.saves(), savesBefore + 1);
        QVERIFY(QTest::qWaitFor([&] { return !storedTargets().contains("nickserv"); }, 5000));
        QCOMPARE(storedTargets(), (QStringList { "#sala", "#sala", "bea", "nickname" }));
    }

    // A holder's engine callbacks end with it.
    void listenersEndWithTheHolder()
    {
        Fixture f;
        auto holder = std::make_unique<MessagesNotifier>(*f.scope);
        f.say("a", "#s", "x", kT0, "x1");
        f.historyPage("#s", { privmsgLine("a", "#s", "w", kT0 - 1, "w1") });
        QCOMPARE(describeAll(holder->state()), (QStringList { "a|#s|w|w1", "a|#s|x|x1" }));
        holder.reset();
        // Lines after the holder ended must not reach it.
        f.say("a", "#s", "y", kT0 + 1, "y1");
        f.historyPage("#s", { privmsgLine("a", "#s", "v", kT0 - 2, "v1") });
    }
};

WL_TEST_GUILESS_MAIN(TstMessagesProvider)
#include "tst_messages_provider.moc"
