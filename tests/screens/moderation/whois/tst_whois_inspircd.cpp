// The WHOIS window against a real InspIRCd: the second client's answer
// (away, as servers send it inside the answer) reaches the dialog with its
// server, channels and idle time; an unknown nick gives the bare record.

#include "../../../providers/scope_fixture.h"
#include "inspircd_fixture.h"
#include "screens/moderation/moderation_layer_state.h"
#include "screens/moderation/whois/whois_window.h"
#include "services/irc/irc_service.h"
#include "test_env.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// Two clients register with one local server: Ana, whose engine feeds the moderation layer, and
// Beto, whom she asks about. whoisOf() sends the query, waits for the network in real time, then
// moves Ana's manual clock past the window's delay and takes the record from the dialog signal.
// Server, clients and layer are built once in initTestCase() and shared by the tests.
const QString kChannel = QStringLiteral("#consultas");
}

class TstWhoisInspircd : public QObject {
    Q_OBJECT

    std::unique_ptr<InspircdFixture> _ircd;
    std::unique_ptr<ScopeFixture> _fx; // Ana, with the chat screen's layer
    // Beto's service is built on this clock, so it is declared first and outlives the service.
    std::unique_ptr<ManualTimeSource> _betoClock;
    std::unique_ptr<IRCService> _beto;
    std::unique_ptr<ModerationLayerState> _layer;

    static bool registerAs(const InspircdFixture& ircd, IRCService& engine, const QString& nick)
    {
        // The outer optional tells whether the callback has come, the inner one holds its error.
        // Registration succeeded only if the outer is set and the inner is empty.
        std::optional<std::optional<AsyncError>> done;
        ircd.connectAndRegister(engine, nick, [&](std::optional<AsyncError> r) { done = r; });
        return QTest::qWaitFor([&] { return done.has_value(); }, 15'000) && !done->has_value();
    }

    // The dialog the WHOIS of `nick` opens, once the answer is in.
    std::optional<WhoisRecord> whoisOf(const QString& nick)
    {
        // Both spies are attached before the query goes out, since a spy records only signals
        // emitted after its creation.
        QSignalSpy dialogs(_layer->whois(), &WhoisWindow::dialogRequested);
        QSignalSpy closed(_layer->whois(), &WhoisWindow::waitCardClosed);
        if (!_fx->engine().sendWhois(nick) || !_layer->showWhoisResults(nick))
            return std::nullopt;
        // The card closes with the first report; the rest of the answer
        // follows in the same burst.
        if (!QTest::qWaitFor([&] { return !closed.isEmpty(); }, 5000))
            return std::nullopt;
        // Real time for the remaining lines to arrive. It has to come before the clock is
        // advanced, or the dialog could open with a partly filled record.
        QTest::qWait(50);
        _fx->clock.advance(WhoisWindow::kShowDelayMs);
        // Exactly one dialog is accepted: none, or a second one, counts as a failure.
        if (dialogs.size() != 1)
            return std::nullopt;
        return dialogs.at(0).at(0).value<WhoisRecord>();
    }

private slots:
    void initTestCase()
    {
        _ircd = std::make_unique<InspircdFixture>();
        WL_REQUIRE_SERVICE(_ircd->start(), qPrintable(_ircd->errorString()));
        // Put in place before the fixture and Beto's service are built, so that both start with
        // this server's settings.
        DeploymentSettings::setInstance(_ircd->deploymentSettings());
        _fx = std::make_unique<ScopeFixture>();
        _betoClock = std::make_unique<ManualTimeSource>();
        _beto = std::make_unique<IRCService>(*_betoClock);
        QVERIFY(registerAs(*_ircd, _fx->engine(), QStringLiteral("Ana")));
        QVERIFY(registerAs(*_ircd, *_beto, QStringLiteral("Beto")));
        _layer = std::make_unique<ModerationLayerState>(*_fx->scope);
    }
    void cleanupTestCase()
    {
        // Torn down against the order of construction: the layer before the scope it was built
        // from, and both clients before the server.
        _layer.reset();
        _beto.reset();
        _fx.reset();
        _ircd.reset();
    }

    void secondClientsAnswer()
    {
        QStringList raw;
        _beto->addDebugLogListener([&raw](const QString& l) { raw << l; });
        // Searches all lines logged so far, so a reply that came before the call is found too. The
        // spaces around a numeric keep it from matching inside a longer number.
        const auto sees = [&raw](const char* what) {
            return QTest::qWaitFor([&] { return raw.join(u'\n').contains(QLatin1String(what)); }, 5000);
        };
        _beto->joinChannel(kChannel);
        // 366 ends the list of names sent after a join, so Beto is in the channel from here on.
        QVERIFY(sees(" 366 "));
        _beto->sendRaw(QStringLiteral("AWAY :en una reunión"));
        // 306 confirms the away state. Ana asks over another connection, so without this wait her
        // WHOIS could reach the server before Beto's AWAY.
        QVERIFY(sees(" 306 "));
        // Asked in lower case on purpose: the record must carry the nick as the server spells it,
        // "Beto".
        const std::optional<WhoisRecord> record = whoisOf(QStringLiteral("beto"));
        QVERIFY(record);
        const WhoisInfo& info = record->info();
        QCOMPARE(info.nick(), QStringLiteral("Beto"));
        QVERIFY(info.host().has_value());
        QVERIFY(info.server().has_value() && !info.server()->isEmpty());
        // Searches the joined text because a channel may come with a status prefix, such as
        // "@#consultas".
        QVERIFY2(info.channels().join(u' ').contains(kChannel), qPrintable(info.channels().join(u' ')));
        QVERIFY(info.idleSeconds().has_value());
        QVERIFY(info.signonTime().has_value());
        QVERIFY(info.isAway());
        QCOMPARE(info.awayMessage(), std::optional<QString>(QStringLiteral("en una reunión")));
    }

    void unknownNickGivesTheBareRecord()
    {
        // A nick nobody uses still opens a dialog. Its record keeps the nick as asked, and the
        // fields checked below stay empty.
        const std::optional<WhoisRecord> record = whoisOf(QStringLiteral("NadieAqui"));
        QVERIFY(record);
        const WhoisInfo& info = record->info();
        QCOMPARE(info.nick(), QStringLiteral("NadieAqui"));
        QVERIFY(!info.host() && !info.server() && info.channels().isEmpty() && !info.idleSeconds());
    }
};

WL_TEST_MAIN(TstWhoisInspircd)
#include "tst_whois_inspircd.moc"
