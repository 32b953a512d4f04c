// The private kiss and a gift between two people, each running the app's
// chat screen, store and gift cards, on a real InspIRCd: each side shows
// what the feature is (the kiss action and its scare, the gift as a line of
// its sender and its card, with the points to the one who got it), and
// neither shows the line that carries it.

#include "../../providers/scope_fixture.h"
#include "../effects/scares/recording_scare_stage.h"
#include "heard_lines.h"
#include "inspircd_fixture.h"
#include "providers/chat_effects.h"
#include "providers/messages_provider.h"
#include "providers/notification_service_provider.h"
#include "providers/runtime_providers.h"
#include "recording_notification_service.h"
#include "screens/chat/chat_screen_state.h"
#include "screens/effects/scares/gloamtide_scare.h"
#include "screens/effects/scares/scare_stage.h"
#include "screens/gifts/gift_confirmation_state.h"
#include "screens/gifts/gifts_layer_state.h"
#include "services/global_points_service.h"
#include "services/irc/irc_service.h"
#include "services/remote_effect_gate.h"
#include "test_env.h"
#include "test_main.h"

#include <QTest>

#include <memory>

namespace {

const QString kRoom = QStringLiteral("#besos");

// One person with the app's chat screen, gift layer and scare stage.
struct Side {
    ScopeFixture fx;
    std::unique_ptr<Heard> heard;
    QString nick;
    std::unique_ptr<ChatScreenState> chat;
    std::unique_ptr<GiftsLayerState> gifts;
    RecordingScareStage stage;

    explicit Side(const QString& nick)
        : nick(nick)
    {
        heard = std::make_unique<Heard>(fx.engine());
        fx.scope->read(currentNicknameProvider).set(nick);
        fx.scope->install(notificationServiceProvider, std::make_unique<RecordingNotificationService>());
    }
    ~Side()
    {
        fx.scope->read(scareStageSlotProvider).clearScareStage(&stage);
        gifts.reset();
        chat.reset();
    }
    IRCService& engine() { return fx.engine(); }
    MessagesNotifier& store() { return fx.scope->read(messagesProvider); }
    void openScreen()
    {
        chat = std::make_unique<ChatScreenState>(*fx.scope);
        gifts = std::make_unique<GiftsLayerState>(*fx.scope);
        gifts->setPointsService(chat->pointsService());
        fx.scope->read(scareStageSlotProvider).setScareStage(&stage);
        // The scares answer the shell, as the stage's layer has them do.
        fx.scope->read(gloamtideScaresProvider);
    }
    bool join()
    {
        const int start = int(heard->raw.size());
        engine().joinChannel(kRoom);
        if (!heard->sees(QStringLiteral(" 366 "), start))
            return false;
        fx.clock.advance(IRCService::kJoinConfirmFallbackMs);
        return engine().conversations().isJoined(kRoom);
    }
    // The conversation's lines as its rows show them: "* nick text" for an
    // action, "nick: text" for a line.
    QStringList shown(const QString& conversation)
    {
        store().takeWaiting(true);
        QStringList out;
        for (const IRCMessage& m : store().state()) {
            if (m.channel().compare(conversation, Qt::CaseInsensitive) != 0 || m.isSystem())
                continue;
            out << (m.isAction() ? "* " + m.nick() + " " + m.message() : m.nick() + ": " + m.message());
        }
        return out;
    }
    QStringList cardLines() const
    {
        QStringList out;
        GiftCardsModel* cards = gifts->cards();
        for (int row = 0; row < cards->rowCount(); ++row)
            out << cards->index(row).data(GiftCardsModel::LineRole).toString();
        return out;
    }
    QStringList scareSounds() const
    {
        return static_cast<RecordingSoundService&>(fx.scope->read(soundServiceProvider)).oneShotRequests().filter("gt_");
    }
};

// Nothing a person reads holds the line that carried a kiss or a gift.
bool holdsAWireForm(const QStringList& lines)
{
    for (const QString& line : lines)
        if (line.contains(QLatin1String("ACCION")) || line.contains(QLatin1String("GIFT ")) || line.contains(QChar(0x200B)))
            return true;
    return false;
}

} // namespace

class TstKissAndGiftInspircd : public QObject {
    Q_OBJECT

    std::unique_ptr<InspircdFixture> _ircd;
    std::unique_ptr<Side> _ana;
    std::unique_ptr<Side> _beto;

    // A plain private line from `from` to `to` that has reached `to`: every
    // line `from` wrote before it was read too (one connection keeps the
    // order), and the reactions queued after the frame have run.
    bool settle(Side& from, Side& to, const QString& text)
    {
        const int start = int(to.heard->raw.size());
        if (!from.engine().sendPrivateMessage(to.nick, text))
            return false;
        if (to.heard->waitEnding(" PRIVMSG " + to.nick + " :" + text, start).isEmpty())
            return false;
        QCoreApplication::processEvents();
        return true;
    }

private slots:
    void initTestCase()
    {
        _ircd = std::make_unique<InspircdFixture>();
        WL_REQUIRE_SERVICE(_ircd->start(), qPrintable(_ircd->errorString()));
        DeploymentSettings::setInstance(_ircd->deploymentSettings());
        _ana = std::make_unique<Side>(QStringLiteral("Ana"));
        _beto = std::make_unique<Side>(QStringLiteral("Beto"));
        int done = 0;
        bool failed = false;
        const auto finished = [&](std::optional<AsyncError> r) {
            ++done;
            failed = failed || r.has_value();
        };
        _ircd->connectAndRegister(_ana->engine(), "Ana", finished);
        _ircd->connectAndRegister(_beto->engine(), "Beto", finished);
        QVERIFY(QTest::qWaitFor([&] { return done == 2; }, 20'000));
        QVERIFY(!failed);
        QVERIFY(_ana->join());
        QVERIFY(_beto->join());
        _ana->openScreen();
        _beto->openScreen();
    }
    void cleanupTestCase()
    {
        _beto.reset();
        _ana.reset();
        _ircd.reset();
    }

    // Ana's kiss from the user list: both private conversations show the
    // kiss action; Ana's screen plays the scare at once, Beto's when the
    // kiss arrives.
    void privateKiss()
    {
        GloamtideScare::_reset();
        QVERIFY(_ana->fx.scope->read(chatEffectsProvider).sendPrivateKiss(_beto->nick));
        QCOMPARE(_ana->scareSounds().size(), 1);
        // The scare's spacing is one process's: Beto's screen is another.
        GloamtideScare::_reset();
        _beto->stage.shown.clear();
        QVERIFY(settle(*_ana, *_beto, QStringLiteral("después del beso")));

        QCOMPARE(_ana->shown(QStringLiteral("beto")).first(), QStringLiteral("* Ana 💋"));
        QCOMPARE(_beto->shown(QStringLiteral("ana")),
                 (QStringList { QStringLiteral("* Ana 💋"), QStringLiteral("Ana: después del beso") }));
        QCOMPARE(_beto->scareSounds().size(), 1);
        QCOMPARE(_beto->stage.clips().size(), 1);
        QVERIFY(!holdsAWireForm(_ana->shown(QStringLiteral("beto"))));
        QVERIFY(!holdsAWireForm(_beto->shown(QStringLiteral("ana"))));
    }

    // Ana's gift to Beto in the channel: both see it as Ana's line naming
    // the gift; Ana's card says she sent it to Beto, Beto's that Ana sent
    // it to him, and only Beto gets the points.
    void channelGift()
    {
        _ana->chat->pointsService()->add(100);
        const int anaBefore = _ana->chat->pointsService()->balance();
        const int betoBefore = _beto->chat->pointsService()->balance();
        _beto->fx.clock.advance(RemoteEffectGate::kPerSenderMs);
        _ana->gifts->showGiftConfirmation(1, kRoom, _beto->nick);
        QVERIFY(_ana->gifts->confirmation());
        _ana->gifts->confirmation()->confirm();
        QVERIFY(settle(*_ana, *_beto, QStringLiteral("después del regalo")));

        const QString line = QStringLiteral("* Ana ha enviado un regalo a Beto: 🌹 Rosa");
        QCOMPARE(_ana->shown(kRoom), QStringList { line });
        QCOMPARE(_beto->shown(kRoom), QStringList { line });
        QCOMPARE(_ana->cardLines(), QStringList { QStringLiteral("¡Has enviado un regalo a Beto!") });
        QCOMPARE(_beto->cardLines(), QStringList { QStringLiteral("Ana te ha enviado un regalo!") });
        QCOMPARE(_ana->chat->pointsService()->balance(), anaBefore - 50);
        QCOMPARE(_beto->chat->pointsService()->balance(), betoBefore + 50);
        // The desktop notification of the mention tells the gift too.
        const auto& notified = static_cast<RecordingNotificationService&>(
            _beto->fx.scope->read(notificationServiceProvider));
        QStringList bodies;
        for (const QStringList& n : notified.notifications())
            bodies << n.at(1);
        QVERIFY2(bodies.contains(QStringLiteral("Ana ha enviado un regalo a Beto: 🌹 Rosa")), qPrintable(bodies.join('\n')));
        QVERIFY2(!holdsAWireForm(bodies), qPrintable(bodies.join('\n')));
    }
};

WL_TEST_MAIN(TstKissAndGiftInspircd)
#include "tst_kiss_and_gift_inspircd.moc"
