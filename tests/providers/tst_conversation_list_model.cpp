// The conversation list model follows the conversation, unread and typing
// entries row by row: one conversation event moves or changes one row, a
// full refresh is merged, and nothing is ever reset.

#include "manual_time_source.h"
#include "platform/preference_store.h"
#include "platform/secure_store.h"
#include "providers/connection_state_providers.h"
#include "providers/conversation_list_model.h"
#include "providers/irc_provider.h"
#include "providers/provider_scope.h"
#include "scope_fixture.h"
#include "services/chat_history_service.h"
#include "services/irc/irc_service.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The scope's engine, registered as "yo" through the intake; conversations
// come and go as the server's lines make them.
struct ModelFixture : ScopeFixture {
    // The base fixture is built first, so engine() can be used here. The 001 line gives us the
    // nick "yo"; later lines rely on it, since a PRIVMSG to "yo" opens a private conversation and
    // a PART from "yo" is our own.
    ModelFixture() { line(":irc.test 001 yo :Bienvenido"); }

    // Hands a raw server line straight to the engine's parser with no socket in between. The tests
    // read the model right after the call, without spinning an event loop.
    void line(const QString& l) { engine()._parseIRCMessage(l); }

    // A channel holding `users` (not us), or a private conversation a peer
    // opened by writing to us.
    void put(const QString& key, const QStringList& users = {})
    {
        if (!key.startsWith('#')) {
            line(":" + key + "!u@h.example PRIVMSG yo :hola");
            return;
        }
        if (users.isEmpty())
            line(":irc.test 332 yo " + key + " :tema"); // a topic reply makes the channel alone
        // The first JOIN also brings the channel into being. "yo" never joins here, so the
        // expected user count is just the length of the list.
        for (const QString& u : users)
            line(":" + u + "!u@h.example JOIN " + key);
    }
    // We leave a channel: the engine forgets it.
    void part(const QString& key) { line(":yo!y@me.example PART " + key); }
};

// Every signal the model sends, so a test can check that nothing else moved.
struct ModelSpies {
    // The spies listen from construction on, so build them after the model: rows present at the
    // start are then not counted.
    explicit ModelSpies(QAbstractItemModel& m)
        : inserted(&m, &QAbstractItemModel::rowsInserted)
        , removed(&m, &QAbstractItemModel::rowsRemoved)
        , changed(&m, &QAbstractItemModel::dataChanged)
        , reset(&m, &QAbstractItemModel::modelReset)
        , layout(&m, &QAbstractItemModel::layoutChanged)
    {
    }
    // Each spy keeps one argument list per emission. For rowsInserted and rowsRemoved, argument 1
    // is the first row; for dataChanged, 0 and 1 are the corner indexes and 2 is the list of
    // roles.
    QSignalSpy inserted, removed, changed, reset, layout;
    void clear()
    {
        inserted.clear();
        removed.clear();
        changed.clear();
        reset.clear();
        layout.clear();
    }
};

// Reads the rows through data(), as a view would, so a comparison covers both the order and the
// published key.
QStringList keys(const ConversationListModel& model)
{
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r)
        out << model.index(r).data(ConversationListModel::KeyRole).toString();
    return out;
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus "_data". Each test builds its own fixture, declared before the model so that the model is
// destroyed first.
class TstConversationListModel : public QObject {
    Q_OBJECT

private slots:
    void startsWithChannelsThenPrivatesInOrder()
    {
        ModelFixture f;
        f.put("#zeta", { "Ana", "Bea", "Carla" });
        f.put("Bea");
        f.put("#Alfa");
        f.put("ana");
        // Built when the conversations already exist, so this test covers the initial fill rather
        // than the row signals.
        ConversationListModel model(*f.scope);
        // The tester checks the model's structure whenever it signals a change, and in QtTest mode
        // a broken rule fails the running test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

        // Channels come before privates, and each group is sorted by lower-cased name: "#Alfa" is
        // listed as "#alfa" ahead of "#zeta", and "ana" goes before "bea" although Bea wrote
        // first.
        QCOMPARE(keys(model), (QStringList { "#alfa", "#zeta", "ana", "bea" }));
        QCOMPARE(model.count(), 4);
        const QModelIndex zeta = model.index(1);
        QCOMPARE(zeta.data(ConversationListModel::IsChannelRole).toBool(), true);
        QCOMPARE(zeta.data(ConversationListModel::UserCountRole).toInt(), 3);
        QCOMPARE(zeta.data(ConversationListModel::DisplayNameRole).toString(), QStringLiteral("#zeta"));
        QCOMPARE(model.index(2).data(ConversationListModel::IsChannelRole).toBool(), false);
        QCOMPARE(model.indexOf("bea"), 3);
        QCOMPARE(model.indexOf("#nada"), -1);
        // QML delegates reach roles by these names, so a renamed role would break them without a
        // compile error. Extra roles would still pass.
        const QHash<int, QByteArray> roles = model.roleNames();
        for (const char* name : { "key", "displayName", "isChannel", "unreadCount", "isTyping", "userCount" })
            QVERIFY2(roles.values().contains(name), name);
    }

    // One conversation event on the map {#alfa, #mid, zoe}.
    void singleConversationEvent_data()
    {
        // The first character picks the event and the rest is the key. Besides the forms listed,
        // "skey" makes Ana, already a member, speak in the channel.
        QTest::addColumn<QString>("op"); // "+key" adds, "-key" parts, "ukey" adds a user, "=key" changes nothing shown
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("insertedAt"); // -1: none
        QTest::addColumn<int>("removedAt");
        QTest::addColumn<int>("changedAt");

        // The insert position is the row in the finished list: "#beta" lands between "#alfa" at 0
        // and "#mid", hence 1.
        QTest::newRow("channel added in the middle") << "+#beta" << QStringList { "#alfa", "#beta", "#mid", "zoe" } << 1 << -1 << -1;
        // "#zz" sorts last among the channels yet still goes before the private "zoe", so it takes
        // row 2 and not the end.
        QTest::newRow("channel added after the channels") << "+#zz" << QStringList { "#alfa", "#mid", "#zz", "zoe" } << 2 << -1 << -1;
        QTest::newRow("private added first among privates") << "+ana" << QStringList { "#alfa", "#mid", "ana", "zoe" } << 2 << -1 << -1;
        QTest::newRow("private added last") << "+zulu" << QStringList { "#alfa", "#mid", "zoe", "zulu" } << 3 << -1 << -1;
        // A removal is given by the row held before it, here 1 for "#mid".
        QTest::newRow("channel removed") << "-#mid" << QStringList { "#alfa", "zoe" } << -1 << 1 << -1;
        QTest::newRow("user joins") << "u#mid" << QStringList { "#alfa", "#mid", "zoe" } << -1 << -1 << 1;
        QTest::newRow("topic only: nothing shown changes") << "=#mid" << QStringList { "#alfa", "#mid", "zoe" } << -1 << -1 << -1;
        QTest::newRow("unknown name parted: nothing") << "-#nada" << QStringList { "#alfa", "#mid", "zoe" } << -1 << -1 << -1;
        QTest::newRow("known member speaks: nothing") << "s#mid" << QStringList { "#alfa", "#mid", "zoe" } << -1 << -1 << -1;
    }

    void singleConversationEvent()
    {
        QFETCH(QString, op);
        QFETCH(QStringList, expected);
        QFETCH(int, insertedAt);
        QFETCH(int, removedAt);
        QFETCH(int, changedAt);

        ModelFixture f;
        f.put("#alfa");
        // Starts with one user so that Bea's JOIN has a visible result, a count going from 1 to 2.
        f.put("#mid", { "Ana" });
        f.put("zoe");
        ConversationListModel model(*f.scope);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        ModelSpies spies(model);
        QSignalSpy count(&model, &ConversationListModel::countChanged);

        // "+#beta" splits into the event '+' and the key "#beta".
        const QString key = op.mid(1);
        switch (op.at(0).unicode()) {
        case '+': f.put(key); break;
        case '-': f.part(key); break;
        case 'u': f.line(":Bea!b@h.example JOIN " + key); break;
        case '=': f.line(":Ana!u@h.example TOPIC " + key + " :Otro tema"); break;
        case 's': f.line(":Ana!u@h.example PRIVMSG " + key + " :hola"); break;
        }

        QCOMPARE(keys(model), expected);
        QCOMPARE(spies.reset.count(), 0);
        QCOMPARE(spies.layout.count(), 0);
        // A negative position means the signal must not come at all; otherwise exactly one
        // emission is allowed.
        QCOMPARE(spies.inserted.count(), insertedAt < 0 ? 0 : 1);
        QCOMPARE(spies.removed.count(), removedAt < 0 ? 0 : 1);
        QCOMPARE(spies.changed.count(), changedAt < 0 ? 0 : 1);
        // countChanged belongs to inserts and removals only; a row that merely changes its data
        // must not send it.
        QCOMPARE(count.count(), (insertedAt < 0 && removedAt < 0) ? 0 : 1);
        if (insertedAt >= 0)
            QCOMPARE(spies.inserted.at(0).at(1).toInt(), insertedAt);
        if (removedAt >= 0)
            QCOMPARE(spies.removed.at(0).at(1).toInt(), removedAt);
        if (changedAt >= 0) {
            QCOMPARE(spies.changed.at(0).at(0).value<QModelIndex>().row(), changedAt);
            // The list must hold this role alone, so a view has no reason to refresh the rest of
            // the row.
            QCOMPARE(spies.changed.at(0).at(2).value<QList<int>>(), QList<int> { ConversationListModel::UserCountRole });
            QCOMPARE(model.index(changedAt).data(ConversationListModel::UserCountRole).toInt(), 2);
        }
    }

    void fullRefreshIsMergedRowByRow()
    {
        ModelFixture f;
        f.put("#a");
        f.put("#c", { "Ana" });
        f.put("#e");
        f.put("pepe");
        ConversationListModel model(*f.scope);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        ModelSpies spies(model);

        // Two conversations go, two come, one gains a user while the entry's
        // per-conversation signals are missed; one refresh merges them.
        {
            // Blocks the signals of the channels entry, so the model hears nothing while the
            // engine changes. The blocker ends with this block, before the refresh, whose signal
            // has to get through.
            const QSignalBlocker missed(f.scope->read(channelsProvider));
            f.part("#a");
            f.part("#e");
            f.put("#b");
            f.put("ana");
            f.line(":Bea!b@h.example JOIN #c");
        }
        QCOMPARE(spies.inserted.count() + spies.removed.count() + spies.changed.count(), 0);
        f.scope->read(channelsProvider).updateChannels();

        // The old rows were "#a", "#c", "#e", "pepe". Only "#c" and "pepe" are in both lists, so
        // they must stay while the others go or come around them.
        QCOMPARE(keys(model), (QStringList { "#b", "#c", "ana", "pepe" }));
        QCOMPARE(spies.reset.count(), 0);
        // "#b" and "ana" are not neighbours in the new list, nor "#a" and "#e" in the old one, so
        // each needs a signal of its own.
        QCOMPARE(spies.inserted.count(), 2);
        QCOMPARE(spies.removed.count(), 2);
        QCOMPARE(spies.changed.count(), 1);
        // "#c" is row 1 both before and after the merge; its count went from 1 to 2.
        QCOMPARE(spies.changed.at(0).at(0).value<QModelIndex>().row(), 1);

        // A refresh that changes nothing shown tells nobody.
        spies.clear();
        f.scope->read(channelsProvider).updateChannels();
        QCOMPARE(spies.inserted.count() + spies.removed.count() + spies.changed.count() + spies.reset.count(), 0);
    }

    void unreadAndTypingChangeOneRow()
    {
        ModelFixture f;
        f.put("#alfa");
        f.put("#beta");
        f.put("ana");
        ConversationListModel model(*f.scope);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        ModelSpies spies(model);
        // Both entries come from the scope the model was given, so changing them here is what the
        // model sees.
        UnreadMessagesNotifier& unread = f.scope->read(unreadMessagesProvider);
        TypingIndicatorNotifier& typing = f.scope->read(typingIndicatorProvider);

        const auto expectOneChange = [&](int row, int role) {
            QCOMPARE(spies.changed.count(), 1);
            // Taking the entry out leaves the spy empty, so the next check again starts from zero.
            const QList<QVariant> args = spies.changed.takeFirst();
            QCOMPARE(args.at(0).value<QModelIndex>().row(), row);
            // Equal top and bottom rows prove that one row is reported, not a range.
            QCOMPARE(args.at(1).value<QModelIndex>().row(), row);
            QCOMPARE(args.at(2).value<QList<int>>(), QList<int> { role });
        };

        // Counts are kept under the lower-cased name.
        unread.incrementUnread("#BETA");
        expectOneChange(1, ConversationListModel::UnreadCountRole);
        unread.incrementUnread("#beta");
        expectOneChange(1, ConversationListModel::UnreadCountRole);
        // "#BETA" and "#beta" fed the same counter, so two increments give 2.
        QCOMPARE(model.index(1).data(ConversationListModel::UnreadCountRole).toInt(), 2);
        // A count for a conversation not listed moves nothing.
        unread.incrementUnread("#otra");
        QCOMPARE(spies.changed.count(), 0);
        unread.markAsRead("#beta");
        expectOneChange(1, ConversationListModel::UnreadCountRole);
        QCOMPARE(model.index(1).data(ConversationListModel::UnreadCountRole).toInt(), 0);

        // A typing mark shows, and goes when it expires.
        typing.setTyping("Ana", QStringLiteral("Ana"));
        expectOneChange(2, ConversationListModel::IsTypingRole);
        QCOMPARE(model.index(2).data(ConversationListModel::IsTypingRole).toBool(), true);
        typing.setTyping("ana", QStringLiteral("Ana")); // still typing: nothing shown changes
        QCOMPARE(spies.changed.count(), 0);
        // No time passed between the two marks, so advancing by exactly the expiry time ends the
        // typing mark whichever of them it is measured from.
        f.clock.advance(TypingIndicatorNotifier::kTypingExpiryMs);
        expectOneChange(2, ConversationListModel::IsTypingRole);
        QCOMPARE(model.index(2).data(ConversationListModel::IsTypingRole).toBool(), false);

        // A conversation arriving with a count shows it at once.
        unread.incrementUnread("zoe");
        f.put("Zoe");
        QCOMPARE(keys(model), (QStringList { "#alfa", "#beta", "ana", "zoe" }));
        // The 1 was counted before the row existed, under "zoe"; the row for "Zoe" finds it by the
        // lower-cased key.
        QCOMPARE(model.index(3).data(ConversationListModel::UnreadCountRole).toInt(), 1);
        QCOMPARE(spies.reset.count(), 0);
    }

    // The engine forgets every conversation (disconnect): every row leaves
    // on its own, privates too, and the model is never reset.
    void everyConversationForgottenRemovesEachRow()
    {
        ModelFixture f;
        f.put("#alfa");
        f.put("#mid", { "Ana" });
        f.put("zoe");
        ConversationListModel model(*f.scope);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        ModelSpies spies(model);
        // The completion callback has nothing to do; the rows are checked as soon as the call
        // returns, so they must leave during it.
        f.engine().disconnect(QStringLiteral("adiós"), [](std::optional<AsyncError>) {});
        QCOMPARE(model.rowCount(), 0);
        // Three signals for three rows, not one signal covering the range 0 to 2.
        QCOMPARE(spies.removed.count(), 3);
        QCOMPARE(spies.reset.count(), 0);
        QCOMPARE(spies.inserted.count(), 0);
    }

    void scopeEndingEmptiesTheModel()
    {
        auto f = std::make_unique<ModelFixture>();
        f->put("#alfa");
        ConversationListModel model(*f->scope);
        QCOMPARE(model.rowCount(), 1);
        // From here on the model outlives the scope it was built on, so it has to drop its rows
        // when the scope ends.
        f->scope.reset();
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(!model.index(0).isValid());
    }
};

// Supplies main() with an application object. The .moc file is included below because the Q_OBJECT
// class is declared in a .cpp file.
QTEST_MAIN(TstConversationListModel)
#include "tst_conversation_list_model.moc"
