// The LIST and WHO windows against a real InspIRCd: Beto holds three
// channels with topics and a secret one; Ana's LIST window shows the three
// with their counts and topics and not the secret one, her WHO window of a
// channel shows Beto with user@host and his status, and two WHO requests
// sent before either answer each open on their own channel.

#include "../../../providers/scope_fixture.h"
#include "heard_lines.h"
#include "inspircd_fixture.h"
#include "manual_time_source.h"
#include "screens/moderation/results/result_windows.h"
#include "services/irc/irc_service.h"
#include "test_env.h"
#include "test_main.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Setup gives each of these channels a topic and the LIST test walks the same list, so a channel
// added here is both created and checked. The WHO test names #ROL and #cine by hand and needs both
// to stay.
const QStringList kChannels { QStringLiteral("#rol"), QStringLiteral("#cine"), QStringLiteral("#musica") };

// Values come out in row order, so the position of a value is also its row in `m`; the LIST test
// relies on that to turn a channel name into a model index.
QVariantList column(const QAbstractItemModel* m, int role)
{
    QVariantList out;
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->data(m->index(r, 0), role);
    return out;
}

} // namespace

// One server and two registered clients are made once and serve both tests, so the channels Beto
// sets up in initTestCase are the state each test reads. A test makes its own ResultWindows on
// Ana's scope, starts the wait with showList or showWho, and then sends the request itself through
// Ana's engine.
class TstResultWindowsInspircd : public QObject {
    Q_OBJECT

    std::unique_ptr<InspircdFixture> _ircd;
    std::unique_ptr<ScopeFixture> _ana;
    // Declared before _beto, which is built on it, so it is destroyed after it.
    ManualTimeSource _betoClock;
    std::unique_ptr<IRCService> _beto;
    std::unique_ptr<Heard> _betoHeard;

    // The pattern holds no channel name, so the size of `raw` is taken before the JOIN: the 366
    // that ended an earlier join lies before `from` and cannot pass for this one.
    bool betoJoins(const QString& channel)
    {
        const int from = _betoHeard->raw.size();
        _beto->joinChannel(channel);
        return _betoHeard->sees(QStringLiteral(" 366 "), from);
    }

private slots:
    void initTestCase()
    {
        _ircd = std::make_unique<InspircdFixture>();
        WL_REQUIRE_SERVICE(_ircd->start(), qPrintable(_ircd->errorString()));
        DeploymentSettings::setInstance(_ircd->deploymentSettings());
        _ana = std::make_unique<ScopeFixture>();
        _beto = std::make_unique<IRCService>(_betoClock);
        _betoHeard = std::make_unique<Heard>(*_beto);
        // The outer optional stays empty until the callback runs; the inner one then holds the
        // error, if there was one. Set outside and empty inside therefore means registered.
        std::optional<std::optional<AsyncError>> anaDone, betoDone;
        _ircd->connectAndRegister(_ana->engine(), "Ana", [&](std::optional<AsyncError> r) { anaDone = r; });
        _ircd->connectAndRegister(*_beto, "Beto", [&](std::optional<AsyncError> r) { betoDone = r; });
        // Failed registrations end this wait too, which is why the next line looks at the inner
        // values.
        QVERIFY(QTest::qWaitFor([&] { return anaDone && betoDone; }, 15'000));
        QVERIFY(!anaDone->has_value() && !betoDone->has_value());
        for (const QString& channel : kChannels) {
            QVERIFY(betoJoins(channel));
            const int from = _betoHeard->raw.size();
            QVERIFY(_beto->setChannelTopic(channel, QStringLiteral("Tema de ") + channel));
            QVERIFY(_betoHeard->sees(QStringLiteral(" TOPIC ") + channel, from));
        }
        QVERIFY(betoJoins(QStringLiteral("#secreto")));
        const int from = _betoHeard->raw.size();
        QVERIFY(_beto->setChannelMode(QStringLiteral("#secreto"), QStringLiteral("+s")));
        // Waiting for the server's echo makes sure the channel is already secret when Ana asks for
        // the list. The colon is optional in the pattern because a last parameter may come with or
        // without it.
        QVERIFY(_betoHeard->sees(QStringLiteral(" MODE #secreto :?\\+s"), from));
    }
    // Taken down in reverse of the setup: the listener before the service it hears, and both
    // clients before the server they are connected to.
    void cleanupTestCase()
    {
        _betoHeard.reset();
        _beto.reset();
        _ana.reset();
        _ircd.reset();
    }

    void listShowsTheChannelsButTheSecretOne()
    {
        ResultWindows windows(*_ana->scope);
        QSignalSpy opened(&windows, &ResultWindows::listWindowRequested);
        // The wait starts before the request leaves, so the answer finds it already there.
        QVERIFY(windows.showList(std::nullopt));
        QVERIFY(_ana->engine().sendList());
        QVERIFY(opened.wait(5000));
        QCOMPARE(opened.at(0).at(0).toString(), "Lista de Canales");
        const auto* m = qobject_cast<ListResultsModel*>(opened.at(0).at(1).value<QObject*>());
        QVERIFY(m);
        const QVariantList names = column(m, ListResultsModel::ChannelRole);
        // A failure prints the channel names that did arrive.
        QVERIFY2(!names.contains("#secreto"), qPrintable(QVariant(names).toStringList().join(' ')));
        for (const QString& channel : kChannels) {
            const int row = int(names.indexOf(channel));
            QVERIFY2(row >= 0, qPrintable(channel));
            const QModelIndex i = m->index(row, 0);
            // Beto is the only one who joined; Ana asks from outside, so she does not add to the
            // count.
            QCOMPARE(i.data(ListResultsModel::UsersRole).toInt(), 1);
            QVERIFY(i.data(ListResultsModel::HasTopicRole).toBool());
            // InspIRCd puts the channel modes before the topic.
            QVERIFY2(i.data(ListResultsModel::TopicRole).toString().endsWith("Tema de " + channel),
                     qPrintable(i.data(ListResultsModel::TopicRole).toString()));
        }
    }

    void whoShowsTheUsersOfItsOwnChannel()
    {
        ResultWindows windows(*_ana->scope);
        QSignalSpy opened(&windows, &ResultWindows::whoWindowRequested);
        // Both requests leave before either answer comes.
        QVERIFY(windows.showWho("#ROL"));
        QVERIFY(windows.showWho("#cine"));
        QVERIFY(_ana->engine().sendWho("#ROL"));
        QVERIFY(_ana->engine().sendWho("#cine"));
        // Waits for the count, not for the next signal, since the first answer alone would end a
        // plain wait().
        QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 2, 5000);
        QStringList titles;
        for (int i = 0; i < 2; ++i) {
            titles << opened.at(i).at(0).toString();
            const auto* m = qobject_cast<WhoResultsModel*>(opened.at(i).at(1).value<QObject*>());
            QVERIFY(m);
            // Each channel holds Beto alone, so a second row would mean that the other channel's
            // answer had been mixed in.
            QCOMPARE(m->rowCount(), 1);
            const QModelIndex row = m->index(0, 0);
            QCOMPARE(row.data(WhoResultsModel::NickRole).toString(), "Beto");
            QVERIFY2(QRegularExpression("^\\S+@\\S+$").match(row.data(WhoResultsModel::UserHostRole).toString()).hasMatch(),
                     qPrintable(row.data(WhoResultsModel::UserHostRole).toString()));
            // Here, and the channel's operator.
            QVERIFY2(row.data(WhoResultsModel::StatusRole).toString().startsWith("H")
                         && row.data(WhoResultsModel::StatusRole).toString().contains("@"),
                     qPrintable(row.data(WhoResultsModel::StatusRole).toString()));
        }
        // The server answers one connection's requests in the order sent, so the titles come in
        // that order too. "#ROL" keeps its capitals although the channel was created as #rol.
        QCOMPARE(titles, QStringList({ "Usuarios en #ROL", "Usuarios en #cine" }));
        QCOMPARE(windows.waiting(), 0);
    }
};

WL_TEST_MAIN(TstResultWindowsInspircd)
#include "tst_result_windows_inspircd.moc"
