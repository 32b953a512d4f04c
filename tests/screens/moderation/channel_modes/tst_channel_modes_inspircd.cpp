// The channel modes dialog against a real InspIRCd: Ana, the channel's
// operator, switches +m, sets a key and a limit of 25 and lifts them again,
// each switch moving once the server's change is back while Beto sees the
// changes; Beto, no operator, is refused, and his switch stays as it was.

#include "../../../providers/scope_fixture.h"
#include "heard_lines.h"
#include "inspircd_fixture.h"
#include "models/irc_channel.h"
#include "screens/moderation/channel_modes/channel_modes_dialog_state.h"
#include "services/irc/irc_service.h"
#include "test_env.h"
#include "test_main.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

const QString kChannel = QStringLiteral("#modos");

bool join(ScopeFixture& who, const Heard& heard)
{
    const int from = heard.raw.size();
    who.engine().joinChannel(kChannel);
    if (!heard.sees(QStringLiteral(" 366 "), from))
        return false;
    who.clock.advance(IRCService::kJoinConfirmFallbackMs);
    return who.engine().conversations().isJoined(kChannel);
}

// The letters whose switch is on, in row order.
QString switchesOn(ChannelModesDialogState& state)
{
    QString out;
    ChannelModesModel& model = *state.modes();
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.index(row).data(ChannelModesModel::OnRole).toBool())
            out += model.index(row).data(ChannelModesModel::LetterRole).toString();
    return out;
}

QStringList said(const QSignalSpy& snacks)
{
    QStringList out;
    for (const QList<QVariant>& args : snacks)
        out << args.first().toString();
    return out;
}

} // namespace

class TstChannelModesInspircd : public QObject {
    Q_OBJECT

    std::unique_ptr<InspircdFixture> _ircd;
    std::unique_ptr<ScopeFixture> _ana;
    std::unique_ptr<Heard> _anaHeard;
    std::unique_ptr<ScopeFixture> _beto;
    std::unique_ptr<Heard> _betoHeard;

private slots:
    void initTestCase()
    {
        _ircd = std::make_unique<InspircdFixture>();
        WL_REQUIRE_SERVICE(_ircd->start(), qPrintable(_ircd->errorString()));
        DeploymentSettings::setInstance(_ircd->deploymentSettings());
        _ana = std::make_unique<ScopeFixture>();
        _anaHeard = std::make_unique<Heard>(_ana->engine());
        _beto = std::make_unique<ScopeFixture>();
        _betoHeard = std::make_unique<Heard>(_beto->engine());
        std::optional<std::optional<AsyncError>> anaDone, betoDone;
        _ircd->connectAndRegister(_ana->engine(), "Ana", [&](std::optional<AsyncError> r) { anaDone = r; });
        _ircd->connectAndRegister(_beto->engine(), "Beto", [&](std::optional<AsyncError> r) { betoDone = r; });
        QVERIFY(QTest::qWaitFor([&] { return anaDone && betoDone; }, 15'000));
        QVERIFY(!anaDone->has_value() && !betoDone->has_value());
        // The first to join holds the channel's op.
        QVERIFY(join(*_ana, *_anaHeard));
        QVERIFY(join(*_beto, *_betoHeard));
    }
    void cleanupTestCase()
    {
        _betoHeard.reset();
        _beto.reset();
        _anaHeard.reset();
        _ana.reset();
        _ircd.reset();
    }

    void operatorSwitchesModesLive()
    {
        ChannelModesDialogState modes(*_ana->scope);
        QSignalSpy snacks(&modes, &ChannelModesDialogState::snackBarRequested);
        QSignalSpy keyPrompt(&modes, &ChannelModesDialogState::keyPromptRequested);
        QSignalSpy limitPrompt(&modes, &ChannelModesDialogState::limitPromptRequested);
        modes.setChannel(kChannel);
        int from = _anaHeard->raw.size();
        modes.open();
        QVERIFY(_anaHeard->sees(" 324 ", from));
        const QString start = switchesOn(modes);
        QVERIFY2(!start.contains(u'm') && !start.contains(u'k') && !start.contains(u'l'), qPrintable(start));

        // +m: Beto sees it and Ana's switch follows.
        from = _betoHeard->raw.size();
        modes.setModeSwitch("m", true);
        QVERIFY(_betoHeard->sees(":Ana!\\S+ MODE #modos :?\\+m$", from));
        QTRY_VERIFY(modes.modes()->isOn("m"));
        QVERIFY(modes.modeText().contains(u'm'));

        // A key, through its prompt.
        from = _betoHeard->raw.size();
        modes.setModeSwitch("k", true);
        QCOMPARE(keyPrompt.count(), 1);
        QVERIFY(modes.answerKey(" dragon "));
        // This server shows a key as stars, even to the one who set it.
        QVERIFY(_betoHeard->sees(":Ana!\\S+ MODE #modos \\+k :?\\S+$", from));
        QTRY_VERIFY(modes.modes()->isOn("k"));

        // A limit of 25, through its prompt.
        from = _betoHeard->raw.size();
        modes.setModeSwitch("l", true);
        QCOMPARE(limitPrompt.count(), 1);
        QVERIFY(modes.answerLimit("25"));
        QVERIFY(_betoHeard->sees(":Ana!\\S+ MODE #modos \\+l :?25$", from));
        QTRY_VERIFY(modes.modes()->isOn("l"));
        QCOMPARE(_ana->engine().channel(kChannel)->limit(), std::optional<int>(25));

        // Beto, no operator, asks for -m: refused, his switch stays on and
        // the mode with it.
        {
            ChannelModesDialogState betoModes(*_beto->scope);
            betoModes.setChannel(kChannel);
            from = _betoHeard->raw.size();
            betoModes.open();
            QVERIFY(_betoHeard->sees(" 324 ", from));
            QTRY_VERIFY(betoModes.modes()->isOn("m"));
            from = _betoHeard->raw.size();
            betoModes.setModeSwitch("m", false);
            QVERIFY(_betoHeard->sees(" 482 ", from));
            betoModes.reload();
            QVERIFY(_betoHeard->sees(" 324 ", from));
            QVERIFY(betoModes.modes()->isOn("m"));
            QVERIFY(modes.modes()->isOn("m"));
        }

        // Ana lifts key and limit: the switches go off with the server's
        // changes.
        from = _betoHeard->raw.size();
        modes.setModeSwitch("k", false);
        QVERIFY(_betoHeard->sees(":Ana!\\S+ MODE #modos -k :?\\S+$", from));
        modes.setModeSwitch("l", false);
        QVERIFY(_betoHeard->sees(":Ana!\\S+ MODE #modos :?-l$", from));
        QTRY_VERIFY(!modes.modes()->isOn("k") && !modes.modes()->isOn("l"));
        QCOMPARE(said(snacks),
                 QStringList({ "Clave establecida", "Límite fijado a 25", "Clave eliminada", "Límite eliminado" }));
    }
};

WL_TEST_MAIN(TstChannelModesInspircd)
#include "tst_channel_modes_inspircd.moc"
