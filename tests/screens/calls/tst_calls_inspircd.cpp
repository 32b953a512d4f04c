// The call lines against a real InspIRCd, with a second person who reads
// what arrives: the exact private invitation (which his own chat screen
// asks him about, and his yes opens), the channel conference's
// announcement once the (scripted) call client has connected, the
// invitation to a voice room just created, nothing at all after refused
// call rules, and the server's WHO answer deciding a conference within
// the two seconds (the clock does not move: only the answer can end the
// wait).

#include "../../providers/scope_fixture.h"
#include "heard_lines.h"
#include "inspircd_fixture.h"
#include "models/user_profile.h"
#include "models/voice_channel.h"
#include "providers/notification_service_provider.h"
#include "providers/runtime_providers.h"
#include "providers/user_profile_provider.h"
#include "recording_notification_service.h"
#include "screens/calls/calls_layer_state.h"
#include "screens/calls/page/call_page_state.h"
#include "screens/calls/rules/video_terms_dialog_state.h"
#include "screens/chat/chat_screen_state.h"
#include "screens/chat/common/chat_event_decisions.h"
#include "scripted_call_client.h"
#include "services/irc/irc_service.h"
#include "test_env.h"
#include "test_main.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

const QString kChannel = QStringLiteral("#llamadas");
const QString kWeb = QStringLiteral("https://web.example.com");

// Whether a raw line (message tags first, when the server sends them)
// comes from `nick`.
bool isFrom(const QString& line, const QString& nick)
{
    const QString untagged = line.startsWith(QLatin1Char('@')) ? line.section(QLatin1Char(' '), 1) : line;
    return untagged.startsWith(QLatin1Char(':') + nick + QLatin1Char('!'));
}

// One person: a scope, its engine heard, its calls layer over a scripted
// call client.
struct Person {
    ScopeFixture fx;
    ScriptedCallClient* client = nullptr;
    std::unique_ptr<Heard> heard;
    std::unique_ptr<CallsLayerState> layer;
    QString nick;

    explicit Person(const QString& nick)
        : nick(nick)
    {
        auto owned = std::make_unique<ScriptedCallClient>();
        client = owned.get();
        fx.scope->install(callClientProvider, std::move(owned));
        heard = std::make_unique<Heard>(fx.engine());
    }
    void startCalls(UserRole role, bool accepted)
    {
        UserProfile::Options options;
        options.hasAcceptedVideoTerms = accepted;
        fx.scope->read(currentUserProfileProvider).set(UserProfile(nick, role, options));
        fx.scope->read(currentNicknameProvider).set(nick);
        layer = std::make_unique<CallsLayerState>(*fx.scope);
    }
    bool join()
    {
        const int start = int(heard->raw.size());
        fx.engine().joinChannel(kChannel);
        if (!heard->sees(QStringLiteral(" 366 "), start))
            return false;
        fx.clock.advance(IRCService::kJoinConfirmFallbackMs);
        fx.scope->read(currentChannelProvider).set(kChannel);
        return fx.engine().conversations().isJoined(kChannel);
    }
};

} // namespace

class TstCallsInspircd : public QObject {
    Q_OBJECT

    std::unique_ptr<InspircdFixture> _ircd;
    std::unique_ptr<Person> _ana;
    std::unique_ptr<Person> _beto;

private slots:
    void initTestCase()
    {
        _ircd = std::make_unique<InspircdFixture>();
        WL_REQUIRE_SERVICE(_ircd->start(), qPrintable(_ircd->errorString()));
        DeploymentSettings settings = _ircd->deploymentSettings();
        settings.set(QStringLiteral("hosts/web"), kWeb);
        DeploymentSettings::setInstance(settings);
        _ana = std::make_unique<Person>(QStringLiteral("Ana"));
        _beto = std::make_unique<Person>(QStringLiteral("Beto"));
        std::optional<std::optional<AsyncError>> anaDone, betoDone;
        _ircd->connectAndRegister(_ana->fx.engine(), "Ana", [&](std::optional<AsyncError> r) { anaDone = r; });
        _ircd->connectAndRegister(_beto->fx.engine(), "Beto", [&](std::optional<AsyncError> r) { betoDone = r; });
        QVERIFY(QTest::qWaitFor([&] { return anaDone && betoDone; }, 15'000));
        QVERIFY(!anaDone->has_value() && !betoDone->has_value());
        // The first to join holds the channel's op.
        QVERIFY(_ana->join());
        QVERIFY(_beto->join());
    }
    void cleanupTestCase()
    {
        onCallFinished = nullptr;
        _beto.reset();
        _ana.reset();
        _ircd.reset();
    }

    // Refused rules send nothing: the next line Beto gets from Ana is the
    // one she types afterwards.
    void refusedRulesSendNothing()
    {
        _ana->startCalls(UserRole::user, false);
        const int start = int(_beto->heard->raw.size());
        _ana->layer->iniciarVideollamadaPrivada(QStringLiteral("Beto"));
        QVERIFY(_ana->layer->terms());
        _ana->layer->terms()->reject();
        _ana->layer->iniciarVideoconferenciaCanal();
        QVERIFY(_ana->layer->terms());
        _ana->layer->terms()->reject();
        VoiceRoom room;
        room.id = QStringLiteral("9");
        room.name = QStringLiteral("Sala1");
        _ana->layer->joinVoiceChannelCall(room, QStringLiteral("voice"), true);
        QVERIFY(_ana->layer->terms());
        _ana->layer->terms()->reject();
        _ana->fx.engine().sendPrivateMessage(QStringLiteral("Beto"), QStringLiteral("fin"));
        QVERIFY(!_beto->heard->waitEnding(QStringLiteral(" PRIVMSG Beto :fin"), start).isEmpty());
        for (const QString& line : _beto->heard->since(start))
            QVERIFY2(!line.contains(QStringLiteral("PRIVMSG")) || line.endsWith(QStringLiteral(":fin")), qPrintable(line));
        QVERIFY(!_ana->layer->page());
    }

    // The private invitation arrives exactly, with the guest link of the
    // room the call page opens.
    void privateInvitation()
    {
        _ana->startCalls(UserRole::user, true);
        _beto->startCalls(UserRole::user, true);
        _beto->fx.scope->install(notificationServiceProvider, std::make_unique<RecordingNotificationService>());
        ChatScreenState chat(*_beto->fx.scope);
        QSignalSpy asked(chat.eventDialogs(), &ChatEventDialogsState::callQuestionRequested);
        const int start = int(_beto->heard->raw.size());
        _ana->layer->iniciarVideollamadaPrivada(QStringLiteral("Beto"));
        QVERIFY(QTest::qWaitFor([this] { return _ana->layer->page() != nullptr; }, 5000));
        const QString room = _ana->layer->page()->room();
        QVERIFY2(QRegularExpression(QStringLiteral("^orbelnet-private-\\d+$")).match(room).hasMatch(), qPrintable(room));
        const QString line = _beto->heard->waitEnding(
            QStringLiteral(" PRIVMSG Beto :🎥 Te invita a una videollamada: ") + kWeb + QStringLiteral("/?guest=1#/video?room=") + room,
            start);
        QVERIFY2(isFrom(line, QStringLiteral("Ana")), qPrintable(_beto->heard->since(start).join('\n')));

        // Beto's chat screen asks, half a second later; his yes opens the
        // same room through his own calls layer.
        QCOMPARE(asked.size(), 0);
        _beto->fx.clock.advance(chat_events::kCallQuestionDelayMs);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().at(1).toString(), QStringLiteral("Videollamada entrante"));
        QCOMPARE(asked.first().at(2).toString(), chat_events::callQuestionText(QStringLiteral("Ana"), false, deployment().conferenceHost()));
        chat.answerCallQuestion(asked.first().at(0).toInt(), true);
        QVERIFY(_beto->layer->page());
        QCOMPARE(_beto->layer->page()->room(), room);
        QCOMPARE(_beto->layer->page()->identity(), QStringLiteral("Beto"));
    }

    // Ana, the channel's operator, starts a conference: once the call
    // client has its room, the channel reads the announcement.
    void conferenceAnnouncement()
    {
        _ana->startCalls(UserRole::banned, true); // an operator is let through
        _ana->client->conferenceRoom = QStringLiteral("channel_llamadas_1741165620000");
        const int start = int(_beto->heard->raw.size());
        _ana->layer->iniciarVideoconferenciaCanal();
        const QString line = _beto->heard->waitEnding(
            QStringLiteral(" PRIVMSG #llamadas :🎥 Ha iniciado una videoconferencia. ¡Únete! ") + kWeb
                + QStringLiteral("/?guest=1#/video?room=channel_llamadas_1741165620000"),
            start);
        QVERIFY2(isFrom(line, QStringLiteral("Ana")), qPrintable(_beto->heard->since(start).join('\n')));
        QVERIFY(_ana->layer->page());
        QVERIFY(_ana->layer->page()->isOwner());
    }

    // A voice room just created is announced in the channel on screen.
    void voiceRoomInvitation()
    {
        _ana->startCalls(UserRole::user, true);
        const int start = int(_beto->heard->raw.size());
        VoiceRoom room;
        room.id = QStringLiteral("31");
        room.name = QStringLiteral("Sala1");
        _ana->layer->joinVoiceChannelCall(room, QStringLiteral("voice"), true);
        const QString line = _beto->heard->waitEnding(
            QStringLiteral(" PRIVMSG #llamadas :🎧 Ana te invita a su sala de voz \"Sala1\". ¡Conéctate desde la sección Canales de voz!"),
            start);
        QVERIFY2(isFrom(line, QStringLiteral("Ana")), qPrintable(_beto->heard->since(start).join('\n')));
        QCOMPARE(_ana->layer->page()->room(), QStringLiteral("31"));
        QVERIFY(_ana->layer->page()->audioOnly());
    }

    // Beto has no recorded mode in the channel: the server's WHO answer
    // ("H", no prefix) decides, without the clock moving, that he moderates
    // nothing, so his banned role refuses the conference.
    void whoAnswerDecides()
    {
        QVERIFY(!_beto->fx.engine().channel(kChannel)->getUserMode(QStringLiteral("Beto")));
        _beto->startCalls(UserRole::banned, true);
        _beto->client->asked.clear();
        QSignalSpy snacks(_beto->layer.get(), &CallsLayerState::snackBarRequested);
        const int start = int(_beto->heard->raw.size());
        _beto->layer->iniciarVideoconferenciaCanal();
        QVERIFY(_beto->heard->sees(QStringLiteral(" 315 "), start));
        QVERIFY(QTest::qWaitFor([&snacks] { return !snacks.isEmpty(); }, 2000));
        QCOMPARE(snacks.first().first().toString(), QStringLiteral("Has sido baneado del sistema de videoconferencias"));
        QVERIFY(_beto->client->asked.isEmpty());
    }
};

WL_TEST_MAIN(TstCallsInspircd)
#include "tst_calls_inspircd.moc"
