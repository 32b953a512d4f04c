// The calls of a chat screen without a window, against a scripted IRC
// server and a scripted call client: who counts as a channel's moderator
// for a conference (the own mode, or the server's WHO answer within two
// seconds) and who is refused, the exact invitation and announcement
// lines, the rules asked once per chat screen and nothing sent when they
// are refused, a voice room's call and its announcement, and the call
// sheet.

#include "../chat/chat_area_fixture.h"
#include "models/user_profile.h"
#include "models/voice_channel.h"
#include "providers/runtime_providers.h"
#include "providers/user_profile_provider.h"
#include "providers/voice_channel_provider.h"
#include "screens/calls/calls_layer_state.h"
#include "screens/calls/page/call_page_state.h"
#include "screens/calls/rules/video_terms_dialog_state.h"
#include "scripted_call_client.h"
#include "services/voice_channel_service.h"
#include "shell/requests/shell_requests.h"
#include "shell/requests/shell_router.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

const QString kWeb = QStringLiteral("https://web.example.com");

struct LayerFixture : ChatAreaFixture {
    ScriptedCallClient* client = nullptr;
    std::unique_ptr<CallsLayerState> layer;
    std::unique_ptr<QSignalSpy> snacks;

    bool start(UserRole role = UserRole::user, bool accepted = true)
    {
        auto owned = std::make_unique<ScriptedCallClient>();
        client = owned.get();
        scope->install(callClientProvider, std::move(owned));
        if (!connect())
            return false;
        DeploymentSettings settings = deployment();
        settings.set(QStringLiteral("hosts/web"), kWeb);
        DeploymentSettings::setInstance(settings);
        profile(role, accepted);
        layer = std::make_unique<CallsLayerState>(*scope);
        snacks = std::make_unique<QSignalSpy>(layer.get(), &CallsLayerState::snackBarRequested);
        return true;
    }
    // A new profile, as a chat screen makes when it starts.
    void profile(UserRole role, bool accepted)
    {
        UserProfile::Options options;
        options.hasAcceptedVideoTerms = accepted;
        scope->read(currentUserProfileProvider).set(UserProfile(QStringLiteral("ana"), role, options));
    }
    void current(const QString& conversation) { scope->read(currentChannelProvider).set(conversation); }
    QStringList snackTexts() const
    {
        QStringList out;
        for (const QList<QVariant>& args : *snacks)
            out << args.at(0).toString();
        return out;
    }
    // The lines written to the server that carry a message.
    QStringList messages() { return written(QStringLiteral("^PRIVMSG ")); }
    bool pageOpen()
    {
        return QTest::qWaitFor([this] { return layer->page() != nullptr; }, 2000);
    }
};

} // namespace

class TstCallsLayer : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { onCallFinished = nullptr; }

    // Who may start a conference with the banned role: a moderator of the
    // channel (by the recorded mode, else by the server's WHO answer within
    // two seconds) or an IRC operator; a private call refuses the banned
    // role always.
    void moderatorsAndTheBannedRole_data()
    {
        QTest::addColumn<QString>("names"); // the own entry of the member list; "" for a plain join
        QTest::addColumn<QString>("who");   // the own WHO status; "-" when the server stays silent
        QTest::addColumn<bool>("ircop");
        QTest::addColumn<bool>("banned");
        QTest::addColumn<QString>("flow");
        QTest::addColumn<bool>("started");

        QTest::newRow("voiced") << "+ana"
                                << "" << false << true << "conference" << false;
        QTest::newRow("half-operator") << "%ana"
                                       << "" << false << true << "conference" << true;
        QTest::newRow("operator") << "@ana"
                                  << "" << false << true << "conference" << true;
        QTest::newRow("owner mark is not a moderator") << "~ana"
                                                       << "" << false << true << "conference" << false;
        QTest::newRow("WHO H@") << ""
                                << "H@" << false << true << "conference" << true;
        QTest::newRow("WHO H") << ""
                               << "H" << false << true << "conference" << false;
        QTest::newRow("WHO half-operator letter") << ""
                                                  << "Gh" << false << true << "conference" << true;
        QTest::newRow("WHO silent") << ""
                                    << "-" << false << true << "conference" << false;
        QTest::newRow("WHO silent, not banned") << ""
                                                << "-" << false << false << "conference" << true;
        QTest::newRow("IRC operator, conference") << "+ana"
                                                  << "" << true << true << "conference" << true;
        QTest::newRow("IRC operator, private call") << "+ana"
                                                    << "" << true << true << "private" << false;
        QTest::newRow("private call") << ""
                                      << "" << false << false << "private" << true;
    }
    void moderatorsAndTheBannedRole()
    {
        QFETCH(QString, names);
        QFETCH(QString, who);
        QFETCH(bool, ircop);
        QFETCH(bool, banned);
        QFETCH(QString, flow);
        QFETCH(bool, started);

        LayerFixture f;
        QVERIFY(f.start(banned ? UserRole::banned : UserRole::user));
        if (ircop)
            f.line(QStringLiteral(":irc.test 381 ana :You are now an IRC operator"));
        f.joined(QStringLiteral("#sala"));
        f.line(QStringLiteral(":irc.test 353 ana = #sala :%1 bea").arg(names.isEmpty() ? QStringLiteral("ana") : names));
        f.line(QStringLiteral(":irc.test 366 ana #sala :End of /NAMES list."));
        if (names.isEmpty()) // the member list gave no mode
            QVERIFY(!f.engine().channel(QStringLiteral("#sala"))->getUserMode(QStringLiteral("ana")));
        f.current(flow == "conference" ? QStringLiteral("#sala") : QStringLiteral("bob"));
        f.client->scripted.setUp = [](ScriptedConferenceRoom& room) { room.serverName = room.options.roomName; };

        if (flow == "conference")
            f.layer->iniciarVideoconferenciaCanal();
        else
            f.layer->iniciarVideollamadaPrivada(QStringLiteral("bob"));

        if (!who.isEmpty()) {
            QVERIFY(!f.written(QStringLiteral("^WHO #sala")).isEmpty());
            if (who == "-") {
                f.clock.advance(CallsLayerState::kWhoWaitMs - 1);
                QVERIFY(!f.layer->page());
                QVERIFY(f.snackTexts().isEmpty());
                f.clock.advance(1);
            } else {
                f.line(QStringLiteral(":irc.test 352 ana #sala ~a h.example irc.test ana %1 :0 Ana").arg(who));
                f.line(QStringLiteral(":irc.test 315 ana #sala :End of /WHO list."));
                // The answer is kept: the next question needs no WHO.
                if (who.contains(QLatin1Char('@')))
                    QCOMPARE(f.engine().channel(QStringLiteral("#sala"))->getUserMode(QStringLiteral("ana")), QStringLiteral("@"));
            }
        }
        if (started) {
            QVERIFY(f.pageOpen());
            QVERIFY(f.snackTexts().isEmpty());
            const QStringList lines = f.messages();
            QCOMPARE(lines.size(), 1);
            if (flow == "conference") {
                QCOMPARE(lines.first(), QStringLiteral("PRIVMSG #sala :🎥 Ha iniciado una videoconferencia. ¡Únete! ") + kWeb + QStringLiteral("/?guest=1#/video?room=channel_sala_1700000000000"));
                QCOMPARE(f.layer->page()->room(), QStringLiteral("channel_sala_1700000000000"));
                QVERIFY(f.layer->page()->isOwner());
            } else {
                const QString room = f.layer->page()->room();
                QVERIFY2(room.startsWith(QStringLiteral("orbelnet-private-")), qPrintable(room));
                QCOMPARE(lines.first(), QStringLiteral("PRIVMSG bob :🎥 Te invita a una videollamada: ") + kWeb + QStringLiteral("/?guest=1#/video?room=") + room);
                QVERIFY(!f.layer->page()->isOwner());
                QCOMPARE(f.client->asked.first(), QStringLiteral("join %1 ana").arg(room));
            }
            QCOMPARE(f.layer->page()->identity(), QStringLiteral("ana"));
            QCOMPARE(f.layer->progressText(), QString());
        } else {
            QVERIFY(QTest::qWaitFor([&f] { return !f.snackTexts().isEmpty(); }, 2000));
            QCOMPARE(f.snackTexts(), QStringList { "Has sido baneado del sistema de videoconferencias" });
            QCOMPARE(f.snacks->first().at(3).toString(), CallsLayerState::kErrorColor);
            QCOMPARE(f.messages(), QStringList {});
            QVERIFY(!f.layer->page());
            QVERIFY(f.client->asked.isEmpty());
        }
    }

    // A conference that does not connect says so and announces nothing;
    // without a current channel or a profile neither flow starts.
    void flowsThatCannotStart_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("snack");
        QTest::newRow("no conference room") << "no room"
                                            << "No se pudo iniciar la conferencia: el servidor de llamadas no está "
                                               "disponible ahora (error 503).";
        QTest::newRow("no current channel") << "no channel"
                                            << "Error al iniciar videoconferencia";
        QTest::newRow("conference without profile") << "no profile"
                                                    << "Error al iniciar videoconferencia";
        QTest::newRow("private call without profile") << "private no profile"
                                                      << "Error al iniciar videollamada";
    }
    void flowsThatCannotStart()
    {
        QFETCH(QString, what);
        LayerFixture f;
        QVERIFY(f.start());
        f.joined(QStringLiteral("#sala"));
        f.line(QStringLiteral(":irc.test 353 ana = #sala :@ana"));
        if (what != "no channel")
            f.current(QStringLiteral("#sala"));
        if (what.contains("no profile"))
            f.scope->read(currentUserProfileProvider).set(std::nullopt);
        f.client->conferenceRoom.reset();
        f.client->failure = QStringLiteral("el servidor de llamadas no está disponible ahora (error 503)");
        if (what.startsWith("private"))
            f.layer->iniciarVideollamadaPrivada(QStringLiteral("bob"));
        else
            f.layer->iniciarVideoconferenciaCanal();
        QVERIFY(QTest::qWaitFor([&f] { return !f.snackTexts().isEmpty(); }, 2000));
        QTEST(f.snackTexts().join('|'), "snack");
        QCOMPARE(f.messages(), QStringList {});
        QVERIFY(!f.layer->page());
        QCOMPARE(f.layer->progressText(), QString());
    }

    // The rules are asked before the first call of a chat screen: refused,
    // nothing is sent and nothing opens; accepted, the call goes on and no
    // later call of the same screen asks again; a new chat screen asks anew.
    void rulesAskedOncePerChatScreen()
    {
        LayerFixture f;
        QVERIFY(f.start(UserRole::user, false));
        f.joined(QStringLiteral("#sala"));
        f.line(QStringLiteral(":irc.test 353 ana = #sala :@ana"));
        f.current(QStringLiteral("#sala"));

        // Refused, for each kind of call.
        f.layer->iniciarVideollamadaPrivada(QStringLiteral("bob"));
        QVERIFY(f.layer->terms());
        QVERIFY(!f.layer->terms()->audioOnly());
        f.layer->terms()->reject();
        f.layer->iniciarVideoconferenciaCanal();
        QVERIFY(f.layer->terms());
        f.layer->terms()->reject();
        VoiceRoom voice;
        voice.id = QStringLiteral("17");
        voice.name = QStringLiteral("Sala1");
        f.layer->joinVoiceChannelCall(voice, QStringLiteral("voice"), true);
        QVERIFY(f.layer->terms());
        QVERIFY(f.layer->terms()->audioOnly());
        f.layer->terms()->reject();
        QTest::qWait(20);
        QCOMPARE(f.messages(), QStringList {});
        QVERIFY(!f.layer->page());
        QVERIFY(f.client->asked.isEmpty());
        QVERIFY(f.snackTexts().isEmpty());
        QVERIFY(!f.scope->read(currentUserProfileProvider).state()->hasAcceptedVideoTerms());

        // Accepted once: the call goes on, and the next call asks nothing.
        f.layer->iniciarVideollamadaPrivada(QStringLiteral("bob"));
        VideoTermsDialogState* terms = f.layer->terms();
        QVERIFY(terms);
        terms->accept(); // not scrolled to the end yet: nothing
        QVERIFY(f.layer->terms());
        terms->checkScrollPosition(950, 1000);
        terms->accept();
        QVERIFY(!f.layer->terms());
        QVERIFY(f.pageOpen());
        QVERIFY(f.scope->read(currentUserProfileProvider).state()->hasAcceptedVideoTerms());
        f.layer->joinVoiceChannelCall(voice, QStringLiteral("voice"), false);
        QVERIFY(!f.layer->terms());
        QCOMPARE(f.layer->page()->room(), QStringLiteral("17"));

        // The next chat screen starts with a fresh profile and asks again.
        f.layer.reset();
        f.profile(UserRole::user, false);
        CallsLayerState next(*f.scope);
        next.iniciarVideollamadaPrivada(QStringLiteral("bob"));
        QVERIFY(next.terms());
    }

    // The dialog's gate: "Aceptar y entrar" works from 50 px before the end
    // of the rules and stays so when the rules scroll back; an audio-only
    // dialog has no camera, and its choice carries none.
    void rulesDialogScrollGate_data()
    {
        QTest::addColumn<qreal>("offset");
        QTest::addColumn<bool>("reached");
        QTest::newRow("top") << qreal(0) << false;
        QTest::newRow("51 px before the end") << qreal(949) << false;
        QTest::newRow("50 px before the end") << qreal(950) << true;
        QTest::newRow("the end") << qreal(1000) << true;
    }
    void rulesDialogScrollGate()
    {
        QFETCH(qreal, offset);
        QFETCH(bool, reached);
        VideoTermsDialogState dialog(false);
        QSignalSpy closed(&dialog, &VideoTermsDialogState::finished);
        QVERIFY(dialog.loadingDevices());
        QVERIFY(QTest::qWaitFor([&dialog] { return !dialog.loadingDevices(); }, 1000));
        QVERIFY(dialog.noDevices());
        QCOMPARE(dialog.deviceCardTitle(), QStringLiteral("Tu cámara y tu micrófono"));
        dialog.checkScrollPosition(offset, 1000);
        QTEST(dialog.reachedEnd(), "reached");
        dialog.checkScrollPosition(0, 1000);
        QTEST(dialog.reachedEnd(), "reached");
        dialog.accept();
        QCOMPARE(closed.size(), reached ? 1 : 0);
        dialog.loadDevices();
        QVERIFY(dialog.loadingDevices());
    }
    void audioOnlyRulesCarryNoCamera()
    {
        VideoTermsDialogState dialog(true);
        QSignalSpy closed(&dialog, &VideoTermsDialogState::finished);
        QCOMPARE(dialog.deviceCardTitle(), QStringLiteral("Tu micrófono y altavoz"));
        dialog.select(VideoDeviceInfo::Kind::Camera, QStringLiteral("cam0"));
        dialog.select(VideoDeviceInfo::Kind::Microphone, QStringLiteral("mic0"));
        dialog.checkScrollPosition(500, 500);
        dialog.accept();
        dialog.reject(); // after closing: nothing
        QCOMPARE(closed.size(), 1);
        const VideoTermsResult result = closed.first().first().value<VideoTermsResult>();
        QVERIFY(result.accepted);
        QCOMPARE(result.config, (VideoDeviceConfig { QStringLiteral("mic0"), std::nullopt, std::nullopt }));
    }

    // A voice or stream room's call: the rules (not for a viewer), the call
    // page with the room's role, the announcement of a room just created in
    // the current channel, and the room left once the call has finished.
    void voiceRoomCalls_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("created");
        QTest::addColumn<QString>("conversation");
        QTest::addColumn<QString>("page"); // audio-only, owner, viewer flags
        QTest::addColumn<QStringList>("lines");

        QTest::newRow("voice room created in a channel")
            << "voz"
            << "voice" << true << "#chan"
            << "audio owner"
            << QStringList { "PRIVMSG #chan :🎧 ana te invita a su sala de voz \"Sala1\". ¡Conéctate desde la sección Canales de voz!" };
        QTest::newRow("stream created in a channel")
            << "stream"
            << "streamer" << true << "#chan"
            << "owner"
            << QStringList { "PRIVMSG #chan :📢 ana ha iniciado el stream \"Sala1\". ¡Únete desde la sección Canales de voz!" };
        QTest::newRow("voice room created in a private conversation")
            << "voz"
            << "voice" << true << "bob"
            << "audio owner" << QStringList {};
        QTest::newRow("voice room joined") << "voz"
                                           << "voice" << false << "#chan"
                                           << "audio owner" << QStringList {};
        QTest::newRow("stream watched") << "stream"
                                        << "viewer" << false << "#chan"
                                        << "viewer" << QStringList {};
    }
    void voiceRoomCalls()
    {
        QFETCH(QString, mode);
        QFETCH(QString, role);
        QFETCH(bool, created);
        QFETCH(QString, conversation);
        QFETCH(QString, page);
        QFETCH(QStringList, lines);

        LayerFixture f;
        QVERIFY(f.start(UserRole::user, false));
        f.joined(QStringLiteral("#chan"));
        f.current(conversation);
        VoiceRoom room;
        room.id = QStringLiteral("42");
        room.name = QStringLiteral("Sala1");
        room.mode = mode;
        room.owner = QStringLiteral("ana");
        f.layer->joinVoiceChannelCall(room, role, created);
        if (role != "viewer") {
            QVERIFY(f.layer->terms());
            f.layer->terms()->checkScrollPosition(100, 100);
            f.layer->terms()->accept();
        }
        QVERIFY(!f.layer->terms());
        QVERIFY(f.layer->page());
        CallPageState* call = f.layer->page();
        QCOMPARE(call->room(), QStringLiteral("42"));
        QStringList flags;
        if (call->audioOnly())
            flags << "audio";
        if (call->isOwner())
            flags << "owner";
        if (call->viewerOnly())
            flags << "viewer";
        QCOMPARE(flags.join(' '), page);
        QCOMPARE(f.messages(), lines);

        // Another room's end leaves nothing; this room's end leaves it once
        // (with no room joined here the leave only tells its listeners).
        VoiceChannelService& voice = f.scope->read(voiceChannelsProvider);
        QSignalSpy left(&voice, &VoiceChannelService::changed);
        onCallFinished(QStringLiteral("7"));
        QCOMPARE(left.size(), 0);
        call->leave();
        QTRY_COMPARE_WITH_TIMEOUT(left.size(), 1, 2000);
        QVERIFY(!onCallFinished);
        QTest::qWait(50);
        QCOMPARE(left.size(), 1);
        QVERIFY(!onCallFinished);
    }

    // A voice room's call that cannot start says why, in an error snack
    // bar, and opens no page: without a nick (not connected) at once,
    // without a profile once the rules would be asked.
    void voiceRoomCallThatCannotStart_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("snack");
        QTest::newRow("no nick") << "nick"
                                 << "No se pudo entrar en la sala de voz: no estás conectado al chat.";
        QTest::newRow("no profile") << "profile"
                                    << "No se pudo entrar en la sala de voz: tu perfil de usuario no está cargado.";
    }
    void voiceRoomCallThatCannotStart()
    {
        QFETCH(QString, missing);
        LayerFixture f;
        QVERIFY(f.start(UserRole::user, false));
        if (missing == "nick")
            f.scope->read(currentNicknameProvider).set(std::nullopt);
        else
            f.scope->read(currentUserProfileProvider).set(std::nullopt);
        VoiceRoom room;
        room.id = QStringLiteral("42");
        room.name = QStringLiteral("Sala1");
        room.mode = QStringLiteral("voz");
        f.layer->joinVoiceChannelCall(room, QStringLiteral("voice"), false);
        QTRY_VERIFY_WITH_TIMEOUT(!f.snackTexts().isEmpty(), 2000);
        QTEST(f.snackTexts().join('|'), "snack");
        QCOMPARE(f.snacks->first().at(3).toString(), CallsLayerState::kErrorColor);
        QVERIFY(!f.layer->terms());
        QVERIFY(!f.layer->page());
    }

    // The call sheet: its entries follow the conversation; "Mensaje de voz"
    // goes to the chat screen's voice-message dialog.
    void callSheet()
    {
        LayerFixture f;
        QVERIFY(f.start(UserRole::user, false));
        QSignalSpy sheets(f.layer.get(), &CallsLayerState::callSheetRequested);
        QSignalSpy voice(f.layer.get(), &CallsLayerState::voiceMessageRequested);
        shell::Router& router = f.scope->read(shellRouterProvider);
        QVERIFY(router.offer(shell::OpenConferenceMenu { QStringLiteral("#sala") }));
        QVERIFY(router.offer(shell::OpenConferenceMenu { QStringLiteral("bob") }));
        QCOMPARE(sheets.at(0), (QList<QVariant> { "#sala", true }));
        QCOMPARE(sheets.at(1), (QList<QVariant> { "bob", false }));
        f.layer->chooseSheetEntry(QStringLiteral("bob"), QStringLiteral("voice"));
        QCOMPARE(voice.size(), 1);
        QCOMPARE(voice.first().first().toString(), QStringLiteral("bob"));
        f.layer->chooseSheetEntry(QStringLiteral("bob"), QStringLiteral("video"));
        QVERIFY(f.layer->terms()); // the private call's rules
        f.layer.reset();
        QVERIFY(!router.offer(shell::OpenConferenceMenu { QStringLiteral("#sala") }));
    }
};

WL_TEST_MAIN(TstCallsLayer)
#include "tst_calls_layer.moc"
