// Channel insights without a window: which lines count (the channel in any
// letter case, no other channel), the last-24-hours count at its edge and
// for lines dated in the future, nicks merged across letter case, the five
// most active users in order, a single line, no lines at all, and figures
// that stay as they were when the dialog opened.

#include "../../../providers/scope_fixture.h"
#include "models/irc_message.h"
#include "providers/messages_provider.h"
#include "screens/network_services/insights/channel_insights_state.h"
#include "test_main.h"

#include <QAbstractItemModelTester>
#include <QTest>

namespace {

constexpr qint64 kNow = 1'765'000'000'000;
constexpr qint64 kHour = 3'600'000;

// One stored line: sender, conversation, age in ms (negative: future).
struct Line {
    QString nick;
    QString channel;
    qint64 ageMs = kHour;
};

QList<IRCMessage> messages(const QList<Line>& lines)
{
    QList<IRCMessage> out;
    for (const Line& l : lines)
        out.append(IRCMessage(l.nick, l.channel, QStringLiteral("hola"), kNow - l.ageMs));
    return out;
}

} // namespace

Q_DECLARE_METATYPE(QList<Line>)

class TstChannelInsightsState : public QObject {
    Q_OBJECT

private slots:
    void insights_data()
    {
        QTest::addColumn<QList<Line>>("lines");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("lastDay");
        QTest::addColumn<QStringList>("top");

        const QString sala = QStringLiteral("#sala");
        QTest::newRow("none") << QList<Line> {} << "#sala" << 0 << 0 << QStringList {};
        QTest::newRow("only other channels")
            << QList<Line> { { "ana", "#otra" }, { "ana", "#sala2" }, { "ana", "sala" } } << "#sala" << 0 << 0
            << QStringList {};
        QTest::newRow("one line, one user")
            << QList<Line> { { "Ana", sala } } << "#sala" << 1 << 1 << QStringList { "• ana — 1 mensaje" };
        QTest::newRow("channel and nicks in any letter case")
            << QList<Line> { { "Ana", "#Sala" }, { "ANA", "#SALA" }, { "ana", sala }, { "Beto", "#otra" }, { "beto", sala } }
            << "#SaLa" << 4 << 4 << QStringList { "• ana — 3 mensajes", "• beto — 1 mensaje" };
        // Whole hours, fraction dropped: 23 h 59 min 59.999 s is recent,
        // 24 h exactly is not.
        QTest::newRow("24 hours edge")
            << QList<Line> { { "a", sala, 24 * kHour - 1 }, { "b", sala, 24 * kHour }, { "c", sala, 25 * kHour }, { "d", sala, 0 } }
            << "#sala" << 4 << 2 << QStringList { "• a — 1 mensaje", "• b — 1 mensaje", "• c — 1 mensaje", "• d — 1 mensaje" };
        QTest::newRow("dated in the future")
            << QList<Line> { { "a", sala, -kHour }, { "a", sala, -30 * 24 * kHour }, { "a", sala, 48 * kHour } }
            << "#sala" << 3 << 2 << QStringList { "• a — 3 mensajes" };
        // Seven users: the five busiest, equal counts by nick.
        QList<Line> seven;
        const QList<QPair<QString, int>> counts { { "Uno", 1 }, { "siete", 7 }, { "Cinco", 5 }, { "dos", 2 }, { "cinco2", 5 }, { "seis", 6 }, { "Tres", 3 } };
        for (const auto& [nick, n] : counts)
            for (int i = 0; i < n; ++i)
                seven.append({ nick, sala });
        QTest::newRow("more than five users")
            << seven << "#sala" << 29 << 29
            << QStringList { "• siete — 7 mensajes", "• seis — 6 mensajes", "• cinco — 5 mensajes",
                             "• cinco2 — 5 mensajes", "• tres — 3 mensajes" };
    }
    void insights()
    {
        QFETCH(QList<Line>, lines);
        QFETCH(QString, channel);
        QFETCH(int, total);
        QFETCH(int, lastDay);
        QFETCH(QStringList, top);

        ScopeFixture f;
        f.clock.setNowMs(kNow);
        f.scope->read(messagesProvider).set(messages(lines));
        ChannelInsightsState state(*f.scope);
        QAbstractItemModelTester tester(state.topUsers(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        state.openFor(channel);

        QCOMPARE(state.title(), QStringLiteral("Insights de ") + channel);
        QCOMPARE(state.totalText(), QStringLiteral("Mensajes totales: %1").arg(total));
        QCOMPARE(state.lastDayText(), QStringLiteral("Mensajes últimas 24h: %1").arg(lastDay));
        QCOMPARE(state.hasData(), total > 0);
        QStringList shown;
        for (int row = 0; row < state.topUsers()->rowCount(); ++row)
            shown << state.topUsers()->index(row).data(ChannelInsightsUsersModel::LineRole).toString();
        QCOMPARE(shown, top);
    }

    // Computed once: lines arriving while the dialog is open change
    // nothing until it opens again.
    void computedOnceAtOpening()
    {
        ScopeFixture f;
        f.clock.setNowMs(kNow);
        MessagesNotifier& store = f.scope->read(messagesProvider);
        store.set(messages({ { "ana", "#sala" } }));
        ChannelInsightsState state(*f.scope);
        state.openFor(QStringLiteral("#sala"));
        store.set(messages({ { "ana", "#sala" }, { "beto", "#sala" } }));
        QCOMPARE(state.insights().total, 1);
        QCOMPARE(state.topUsers()->rowCount(), 1);
        // The clock the scope keeps is the one "now" is read from.
        f.clock.setNowMs(kNow + 30 * kHour);
        state.openFor(QStringLiteral("#sala"));
        QCOMPARE(state.insights().total, 2);
        QCOMPARE(state.insights().lastDay, 0);
    }
};

WL_TEST_MAIN(TstChannelInsightsState)
#include "tst_channel_insights_state.moc"
