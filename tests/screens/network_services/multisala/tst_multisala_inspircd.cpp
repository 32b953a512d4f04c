// The multi-room dialog against a real InspIRCd: Ana creates a private room
// and invites Beto, who is told, and joins with the key; Cris, not invited,
// neither sees the room in the channel list nor gets in without the key.

#include "../../../providers/scope_fixture.h"
#include "heard_lines.h"
#include "inspircd_fixture.h"
#include "manual_time_source.h"
#include "models/irc_channel.h"
#include "providers/runtime_providers.h"
#include "screens/network_services/multisala/multisala_dialog_state.h"
#include "services/irc/irc_service.h"
#include "test_env.h"
#include "test_main.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The mixed case is deliberate test data: the lines on the wire carry #tertulia-ana, while the
// snack bar shows the name as typed.
const QString kRoom = QStringLiteral("#Tertulia-Ana");
const QString kKey = QStringLiteral("k3y-Secreta");

} // namespace

class TstMultisalaInspircd : public QObject {
    Q_OBJECT

    std::unique_ptr<InspircdFixture> _ircd;
    // Ana needs a whole scope because the dialog reads its services from one. Beto and Cris just
    // talk to the server, so a bare IRCService is enough for them.
    std::unique_ptr<ScopeFixture> _ana;
    std::unique_ptr<Heard> _anaHeard;
    // Declared before the service that is built on it, so it is destroyed after that service; the
    // same holds for Cris's clock.
    ManualTimeSource _betoClock;
    std::unique_ptr<IRCService> _beto;
    std::unique_ptr<Heard> _betoHeard;
    ManualTimeSource _crisClock;
    std::unique_ptr<IRCService> _cris;
    std::unique_ptr<Heard> _crisHeard;

private slots:
    void initTestCase()
    {
        _ircd = std::make_unique<InspircdFixture>();
        WL_REQUIRE_SERVICE(_ircd->start(), qPrintable(_ircd->errorString()));
        DeploymentSettings::setInstance(_ircd->deploymentSettings());
        _ana = std::make_unique<ScopeFixture>();
        _anaHeard = std::make_unique<Heard>(_ana->engine());
        _beto = std::make_unique<IRCService>(_betoClock);
        _betoHeard = std::make_unique<Heard>(*_beto);
        _cris = std::make_unique<IRCService>(_crisClock);
        _crisHeard = std::make_unique<Heard>(*_cris);
        // The outer optional tells whether the callback has run, the inner one carries its error.
        // Empty means still waiting; set with an empty inside means registered.
        std::optional<std::optional<AsyncError>> anaDone, betoDone, crisDone;
        _ircd->connectAndRegister(_ana->engine(), "Ana", [&](std::optional<AsyncError> r) { anaDone = r; });
        _ircd->connectAndRegister(*_beto, "Beto", [&](std::optional<AsyncError> r) { betoDone = r; });
        _ircd->connectAndRegister(*_cris, "Cris", [&](std::optional<AsyncError> r) { crisDone = r; });
        // The three registrations run side by side and share this one limit of 15 seconds.
        QVERIFY(QTest::qWaitFor([&] { return anaDone && betoDone && crisDone; }, 15'000));
        QVERIFY(!anaDone->has_value() && !betoDone->has_value() && !crisDone->has_value());
        // The dialog takes the own nick from this provider, so it is set by hand to the nick
        // registered above.
        _ana->scope->read(currentNicknameProvider).set(QStringLiteral("Ana"));
    }
    void cleanupTestCase()
    {
        // Listeners go before the service they listen to, and the server goes last. Resetting an
        // empty pointer does nothing, so this also works when the setup stopped halfway.
        _crisHeard.reset();
        _cris.reset();
        _betoHeard.reset();
        _beto.reset();
        _anaHeard.reset();
        _ana.reset();
        _ircd.reset();
    }

    void invitedJoinsWithTheKeyAndOthersStayOut()
    {
        MultisalaDialogState dialog(*_ana->scope);
        QSignalSpy snacks(&dialog, &MultisalaDialogState::snackBarRequested);
        // The dialog does not join by itself but asks through this signal. The handler runs inside
        // create(), so the JOIN is written before the modes and invitations that depend on it.
        QObject::connect(&dialog, &MultisalaDialogState::joinChannelRequested, &dialog,
                         [this](const QString& name) { _ana->engine().joinChannel(name); });
        // Ana has not joined #lobby. The dialog opens all the same but has no members to offer, so
        // Beto is added by hand.
        QVERIFY(dialog.open(QStringLiteral("#lobby")));
        dialog.setSearchText(QStringLiteral("Beto"));
        dialog.addManualNick();
        dialog.setRoomName(kRoom);
        dialog.setKey(kKey);

        // The position is taken before create(), so lines heard during the setup cannot satisfy
        // the checks below.
        int betoFrom = _betoHeard->raw.size();
        const int anaFrom = _anaHeard->raw.size();
        QVERIFY(dialog.create());
        QCOMPARE(snacks.count(), 1);
        QCOMPARE(snacks.first().at(0).toString(), "Multisala " + kRoom + " creada (privada). Clave: " + kKey);
        // The pattern takes the last parameter with or without a colon, as IRC allows both forms.
        QVERIFY(_betoHeard->sees(QStringLiteral(":Ana!\\S+ INVITE Beto :?#tertulia-ana$"), betoFrom));
        // The server took the key and the secret mode; the room's record
        // holds both.
        QVERIFY(_anaHeard->sees(QStringLiteral(":Ana!\\S+ MODE #tertulia-ana :?\\+s$"), anaFrom));
        const IRCChannel* room = _ana->engine().channel(QStringLiteral("#tertulia-ana"));
        QVERIFY(room);
        // The record is found under the lowered name, and its key must equal the one typed.
        QCOMPARE(room->key(), std::optional<QString>(kKey));
        QVERIFY(room->hasChannelMode(QStringLiteral("s")));
        QVERIFY(room->hasChannelMode(QStringLiteral("k")));

        // Cris finds no such room in the list and is kept out without the key.
        int crisFrom = _crisHeard->raw.size();
        QVERIFY(_cris->sendRaw(QStringLiteral("LIST")));
        // Numeric 323 ends the list. The absence of the room proves nothing until it has arrived.
        QVERIFY(_crisHeard->sees(QStringLiteral(" 323 "), crisFrom));
        QVERIFY(!_crisHeard->matchAfter(QRegularExpression(QStringLiteral(" 322 Cris #tertulia-ana "),
                                                           QRegularExpression::CaseInsensitiveOption),
                                        crisFrom));
        crisFrom = _crisHeard->raw.size();
        QVERIFY(_cris->sendRaw(QStringLiteral("JOIN #tertulia-ana")));
        // Numeric 475 is the refusal for a missing or wrong channel key.
        QVERIFY(_crisHeard->sees(QStringLiteral(" 475 Cris #tertulia-ana "), crisFrom));

        // Beto joins with the key.
        betoFrom = _betoHeard->raw.size();
        QVERIFY(_beto->joinChannel(QStringLiteral("#tertulia-ana"), kKey));
        // Numeric 366 ends the list of names sent to someone who has joined, so it confirms that
        // Beto is in.
        QVERIFY(_betoHeard->sees(QStringLiteral(" 366 Beto #tertulia-ana "), betoFrom));
    }
};

WL_TEST_GUILESS_MAIN(TstMultisalaInspircd)
#include "tst_multisala_inspircd.moc"
