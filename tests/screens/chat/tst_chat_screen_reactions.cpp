// What the chat screen does when the engine reports something: lines
// reaching the unread counts, sounds and notifications; gifts; kicks and
// refused joins with their move to another channel; invitations; call
// questions; the state entries it keeps up to date; and what it shows for
// received actions. The engine is fed server lines; the stand-ins record.

#include "chat_fixture.h"
#include "models/notification_settings.h"
#include "providers/assistant_actions.h"
#include "providers/avatar_providers.h"
#include "providers/connection_state_providers.h"
#include "providers/conversation_list_providers.h"
#include "providers/notification_service_provider.h"
#include "providers/notification_settings_provider.h"
#include "providers/service_providers.h"
#include "providers/sound_service_provider.h"
#include "providers/stand_in_providers.h"
#include "recording_notification_service.h"
#include "recording_shell.h"
#include "recording_sound_service.h"
#include "screens/assistant/voice_assistant_dialog_state.h"
#include "screens/chat/common/chat_event_decisions.h"
#include "screens/chat/common/chat_stand_ins.h"
#include "scripted_speech_engines.h"
#include "services/avatar_service.h"
#include "services/global_points_service.h"
#include "test_main.h"

#include <QElapsedTimer>
#include <QSignalSpy>

namespace {

const QString kOwn = QStringLiteral("yo");

// Connected as "yo", in #sala, #otra and #tercera (JOINs confirmed), with
// #otra on screen.
struct ReactionsFixture : ChatFixture {
    // The gifts', scares' and overlays' requests, declined as by features
    // that are not there.
    std::unique_ptr<RecordingShell> effects;

    bool start()
    {
        if (!connect(kOwn))
            return false;
        if (!scope->install(notificationServiceProvider, std::make_unique<RecordingNotificationService>()))
            return false;
        for (const char* channel : { "#sala", "#otra", "#tercera" })
            line(QStringLiteral(":yo!y@h JOIN ") + QLatin1String(channel));
        setCurrent(QStringLiteral("#otra"));
        screen();
        effects = std::make_unique<RecordingShell>(*scope, false);
        effects->recordEffects();
        return true;
    }
    void settings(const NotificationSettings::Changes& changes) { scope->read(notificationSettingsProvider).update(changes); }
    int unread(const QString& conversation) { return scope->read(unreadMessagesProvider).state().value(conversation); }
    RecordingNotificationService& notifications()
    {
        return static_cast<RecordingNotificationService&>(scope->read(notificationServiceProvider));
    }
    RecordingShell& gifts() { return *effects; }
    QStringList recents() { return scope->read(recentChannelsProvider).state(); }
    // The id the engine gave the newest line of a conversation.
    QString lastId(const QString& conversation)
    {
        return engine().channel(conversation)->messages().last().messageId().value_or(QString());
    }
};

} // namespace

class TstChatScreenReactions : public QObject {
    Q_OBJECT

private slots:
    // --- incoming lines ---------------------------------------------------------
    void linesReachCountsSoundsAndNotifications()
    {
        ReactionsFixture f;
        QVERIFY(f.start());
        f.settings({ .soundForPrivates = true, .soundForMentions = true });

        // A mention in a channel in the background.
        f.line(":bea!b@h PRIVMSG #sala :hola yo, ¿vienes?");
        QCOMPARE(f.unread("#sala"), 1);
        QCOMPARE(f.sounds().mentionCuackRequests(), 1);
        QCOMPARE(f.notifications().badgeIncrements(), 1);
        QCOMPARE(f.notifications().notifications(),
                 (QList<QStringList> { { "Mencionado en #sala", "bea: hola yo, ¿vienes?", "#sala" } }));
        QCOMPARE(f.recents().value(0), QStringLiteral("#sala"));

        // The same line again, now with a reaction: not a new line.
        f.line(QStringLiteral("@+reaction=👍;+draft/reply-msgid=%1 :cid!c@h TAGMSG #sala").arg(f.lastId("#sala")));
        QVERIFY(!f.engine().channel("#sala")->messages().last().reactions().isEmpty());
        QCOMPARE(f.unread("#sala"), 1);
        QCOMPARE(f.notifications().notifications().size(), 1);

        // A private line on screen: read at once, the alert, no notification.
        f.setCurrent(QStringLiteral("Bea"));
        f.line(":bea!b@h PRIVMSG yo :¿estás?");
        QCOMPARE(f.unread("bea"), 0);
        QCOMPARE(f.sounds().systemAlertRequests(), 1);
        QCOMPARE(f.notifications().notifications().size(), 1);

        // The own line and its local copy raise nothing.
        f.setCurrent(QStringLiteral("#otra"));
        QVERIFY(f.chat->send(QStringLiteral("hola")));
        f.engine().sendPrivateMessage(QStringLiteral("bea"), QStringLiteral("yo otra vez"));
        QCOMPARE(f.unread("bea"), 0);
        QCOMPARE(f.sounds().systemAlertRequests(), 1);
        QCOMPARE(f.notifications().notifications().size(), 1);
        QCOMPARE(f.recents().value(0), QStringLiteral("bea"));

        // A blocked sender changes nothing, not even the recents.
        f.scope->read(privacyServiceProvider).blockUser(QStringLiteral("Mal"));
        f.line(":mal!m@h PRIVMSG #tercera :yo yo yo");
        QCOMPARE(f.unread("#tercera"), 0);
        QVERIFY(!f.recents().contains("#tercera"));

        // Do-not-disturb: the recents only.
        f.settings({ .doNotDisturb = true });
        f.line(":cid!c@h PRIVMSG #tercera :yo, mira");
        QCOMPARE(f.unread("#tercera"), 0);
        QCOMPARE(f.recents().value(0), QStringLiteral("#tercera"));
        QCOMPARE(f.notifications().notifications().size(), 1);
        QCOMPARE(f.sounds().mentionCuackRequests(), 1);
    }

    // The conversation on screen is seen only while the window is in front:
    // behind other windows its mentions and private lines notify, and once
    // the window is back in front they no longer do.
    void screenBehindOtherWindowsIsNotSeen()
    {
        ReactionsFixture f;
        QVERIFY(f.start());
        f.line(":bea!b@h PRIVMSG #otra :yo, ¿sigues ahí?");
        QCOMPARE(f.notifications().notifications().size(), 0);

        f.chat->didChangeAppLifecycleState(Qt::ApplicationInactive);
        f.line(":bea!b@h PRIVMSG #otra :yo, ¿me lees?");
        QCOMPARE(f.notifications().notifications(),
                 (QList<QStringList> { { "Mencionado en #otra", "bea: yo, ¿me lees?", "#otra" } }));
        QCOMPARE(f.notifications().badgeIncrements(), 1);
        f.setCurrent(QStringLiteral("bea"));
        f.line(":bea!b@h PRIVMSG yo :¿hola?");
        QCOMPARE(f.notifications().notifications().size(), 2);
        QCOMPARE(f.notifications().notifications().last(), (QStringList { "Mensaje privado", "bea: ¿hola?", "bea" }));

        f.chat->didChangeAppLifecycleState(Qt::ApplicationActive);
        f.line(":bea!b@h PRIVMSG yo :ya estás");
        QCOMPARE(f.notifications().notifications().size(), 2);
        QCOMPARE(f.unread("bea"), 0);
    }

    // Every line of a flood is counted once and handled as it comes.
    void aFloodOfMentions()
    {
        ReactionsFixture f;
        QVERIFY(f.start());
        f.settings({ .soundForMentions = true });
        constexpr int kLines = 2000;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kLines; ++i)
            f.line(QStringLiteral(":bea!b@h PRIVMSG #sala :yo %1").arg(i));
        qInfo("%d mentions handled in %lld ms", kLines, timer.elapsed());
        QCOMPARE(f.unread("#sala"), kLines);
        QCOMPARE(f.sounds().mentionCuackRequests(), kLines);
        QCOMPARE(f.notifications().notifications().size(), kLines);
        QCOMPARE(f.notifications().notifications().last().at(1), QStringLiteral("bea: yo %1").arg(kLines - 1));
    }

    // --- gifts ----------------------------------------------------------------------
    void giftLines()
    {
        ReactionsFixture f;
        QVERIFY(f.start());
        GlobalPointsService& points = *f.chat->pointsService();
        const QString zw = QStringLiteral("\u200B");

        f.line(":bea!b@h PRIVMSG #sala :" + zw + "GIFT 🌹|Rosa|50|bea|yo" + zw);
        QCOMPARE(points.balance(), 50);
        QCOMPARE(f.gifts().texts(), QStringList { "showGiftPopup 🌹 Rosa bea" });

        // A reaction to the gift line gives nothing more.
        f.line(QStringLiteral("@+reaction=😍;+draft/reply-msgid=%1 :cid!c@h TAGMSG #sala").arg(f.lastId("#sala")));
        QCOMPARE(points.balance(), 50);
        QCOMPARE(f.gifts().texts().size(), 1);

        // A line that names another sender, a blocked sender, a truncated line.
        f.line(":mal!m@h PRIVMSG #sala :" + zw + "GIFT 💎|Diamante|500|bea|yo" + zw);
        f.scope->read(privacyServiceProvider).blockUser(QStringLiteral("cid"));
        f.line(":cid!c@h PRIVMSG #sala :" + zw + "GIFT 💎|Diamante|500|cid|yo" + zw);
        f.line(":bea!b@h PRIVMSG #sala :" + zw + "GIFT 💎|Diamante|500" + zw);
        QCOMPARE(points.balance(), 50);
        QCOMPARE(f.gifts().texts().size(), 1);

        // A negative price shows its card and takes nothing away.
        f.line(":bea!b@h PRIVMSG #sala :" + zw + "GIFT 💣|Bomba|-5000|bea|yo" + zw);
        QCOMPARE(points.balance(), 50);
        QCOMPARE(f.gifts().texts().size(), 2);
    }

    // --- leaving a channel ------------------------------------------------------------
    void kickMovesToTheNextJoinedChannel()
    {
        ReactionsFixture f;
        QVERIFY(f.start());
        // A channel whose JOIN the server has not confirmed is no place to go.
        f.chat->joinChannel(QStringLiteral("#aaa"));
        f.setCurrent(QStringLiteral("#otra"));

        f.line(":op!o@h KICK #otra yo :fuera");
        QCOMPARE(f.current(), std::optional<QString>("#sala"));
        QCOMPARE(f.scope->read(lastChannelProvider).state(), std::optional<QString>("#sala"));
        QTRY_COMPARE(f.gifts().argumentsOf("KickAnimation::show"), QStringList { "#otra fuera" });

        // Someone else kicked: nothing for the screen.
        f.line(":op!o@h KICK #sala bea :fuera");
        // From a channel in the background: the screen stays.
        f.line(":op!o@h KICK #tercera yo");
        QCOMPARE(f.current(), std::optional<QString>("#sala"));
        QTRY_COMPARE(f.gifts().argumentsOf("KickAnimation::show").size(), 2);

        // From the last one: nothing to go to, the screen stays.
        f.line(":op!o@h KICK #sala yo :adiós");
        QCOMPARE(f.current(), std::optional<QString>("#sala"));
        // From a channel the engine does not know: no kick at all.
        f.line(":op!o@h KICK #nada yo");
        QTRY_COMPARE(f.gifts().argumentsOf("KickAnimation::show").size(), 3);
        QTest::qWait(20);
        QCOMPARE(f.gifts().argumentsOf("KickAnimation::show").size(), 3);
    }

    void refusedJoins_data()
    {
        QTest::addColumn<QString>("numeric");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shownReason");
        QTest::addColumn<bool>("asksForKey");
        QTest::newRow("wrong key") << "475"
                                   << "Cannot join channel (+k)"
                                   << "Clave de canal incorrecta"
                                   << "El canal tiene contraseña y la enviada no es correcta, o no se envió ninguna."
                                   << true;
        QTest::newRow("invite only, no reason") << "473"
                                                << ""
                                                << "Canal solo por invitación"
                                                << "El canal es solo por invitación: alguien de dentro tiene que invitarte."
                                                << false;
        QTest::newRow("full") << "471"
                              << "Cannot join channel (+l)"
                              << "No puedes entrar al canal"
                              << "El canal está lleno: ha llegado a su límite de usuarios." << false;
    }
    void refusedJoins()
    {
        QFETCH(QString, numeric);
        QFETCH(QString, reason);
        ReactionsFixture f;
        QVERIFY(f.start());
        f.chat->joinChannel(QStringLiteral("#privada"));
        QCOMPARE(f.current(), std::optional<QString>("#privada"));
        QSignalSpy dialog(f.chat->eventDialogs(), &ChatEventDialogsState::joinFailureDialogRequested);

        f.line(QStringLiteral(":irc.test %1 yo #privada%2").arg(numeric, reason.isEmpty() ? QString() : " :" + reason));
        // The joined channel opened first (#otra is on screen, but #sala came before it).
        QCOMPARE(f.current(), std::optional<QString>("#sala"));
        QVERIFY(dialog.wait());
        const QList<QVariant> args = dialog.takeFirst();
        QCOMPARE(args.at(0).toString(), QStringLiteral("#privada"));
        QTEST(args.at(1).toString(), "title");
        QFETCH(QString, shownReason);
        QCOMPARE(args.at(2).toString(), "No puedes entrar en #privada.\n\n" + shownReason + "\n\n" + chat_events::kJoinFailureClosing);
        QTEST(args.at(3).toBool(), "asksForKey");

        // The retry: a blank key joins nothing; a typed one joins with it.
        QVERIFY(!f.chat->retryJoinWithKey(QStringLiteral("#privada"), QStringLiteral("   ")));
        QVERIFY(f.chat->retryJoinWithKey(QStringLiteral("#privada"), QStringLiteral(" s3creta ")));
        QCOMPARE(f.wire("^JOIN #privada"), (QStringList { "JOIN #privada", "JOIN #privada s3creta" }));
        QCOMPARE(f.current(), std::optional<QString>("#privada"));
    }

    void invitationJoinsWithItsKey()
    {
        ReactionsFixture f;
        QVERIFY(f.start());
        QSignalSpy dialog(f.chat->eventDialogs(), &ChatEventDialogsState::invitationDialogRequested);
        f.line(":bea!b@h INVITE yo :#vip");
        // An invitation of someone else (invite-notify) is not ours.
        f.line(":bea!b@h INVITE cid :#otro");
        QVERIFY(dialog.wait());
        QCOMPARE(dialog.size(), 1);
        QCOMPARE(dialog.first(), (QList<QVariant> { "bea", "#vip" }));

        f.chat->acceptInvitation(QStringLiteral("#vip"), QStringLiteral(" clave1 "));
        f.chat->acceptInvitation(QStringLiteral("#libre"), QString());
        QCOMPARE(f.wire("^JOIN #(vip|libre)"), (QStringList { "JOIN #vip clave1", "JOIN #libre" }));
    }

    // --- call invitations ----------------------------------------------------------------
    void callQuestions()
    {
        ReactionsFixture f;
        QVERIFY(f.start());
        const QString host = deployment().conferenceHost();
        QSignalSpy asked(f.chat->eventDialogs(), &ChatEventDialogsState::callQuestionRequested);
        QSignalSpy snack(f.chat.get(), &ChatScreenState::snackBarRequested);
        auto calls = std::make_unique<RecordingShell>(*f.scope);
        calls->recordCalls();

        f.line(":bea!b@h PRIVMSG yo :Te invita a una videollamada " + host + "/#/video?room=abc");
        f.clock.advance(chat_events::kCallQuestionDelayMs - 1);
        QCOMPARE(asked.size(), 0);
        f.clock.advance(1);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().at(1).toString(), QStringLiteral("Videollamada entrante"));
        QCOMPARE(asked.first().at(2).toString(),
                 chat_events::callQuestionText(QStringLiteral("bea"), false, host));
        f.chat->answerCallQuestion(asked.first().at(0).toInt(), true);
        QCOMPARE(calls->of("startLiveKitVideoCall"), (QList<QStringList> { { "abc", "yo", "false", "false", "false" } }));
        QCOMPARE(snack.size(), 0);

        // Both phrases: two questions, one after the other; declining opens
        // nothing, and an answer to a question no longer asked does nothing.
        f.line(":bea!b@h PRIVMSG yo :Te invita a una videollamada / Te invita a una audiollamada " + host + "/sala2");
        f.clock.advance(chat_events::kCallQuestionDelayMs);
        QCOMPARE(asked.size(), 2);
        const int video = asked.at(1).at(0).toInt();
        f.chat->answerCallQuestion(video, false);
        QCOMPARE(asked.size(), 3);
        QCOMPARE(asked.at(2).at(1).toString(), QStringLiteral("Audiollamada entrante"));
        f.chat->answerCallQuestion(video, true);
        f.chat->answerCallQuestion(asked.at(2).at(0).toInt(), true);
        QCOMPARE(calls->of("startLiveKitVideoCall").last(), (QStringList { "sala2", "yo", "true", "false", "false" }));
        QCOMPARE(calls->of("startLiveKitVideoCall").size(), 2);

        // A link that names no room opens nothing when accepted; one on
        // another host is never offered.
        f.line(":bea!b@h PRIVMSG yo :Te invita a una videollamada " + host + "/#/video?room=&x=1");
        f.line(":bea!b@h PRIVMSG yo :Te invita a una videollamada https://otro.example/sala");
        f.clock.advance(chat_events::kCallQuestionDelayMs);
        QCOMPARE(asked.size(), 4);
        f.chat->answerCallQuestion(asked.last().at(0).toInt(), true);
        QCOMPARE(calls->of("startLiveKitVideoCall").size(), 2);
        QCOMPARE(snack.size(), 0);

        // Without the screen's call views an accepted call cannot open: the
        // user is told so.
        calls.reset();
        f.line(":bea!b@h PRIVMSG yo :Te invita a una videollamada " + host + "/#/video?room=otra");
        f.clock.advance(chat_events::kCallQuestionDelayMs);
        QCOMPARE(asked.size(), 5);
        f.chat->answerCallQuestion(asked.last().at(0).toInt(), true);
        QCOMPARE(snack.size(), 1);
        QCOMPARE(snack.last().at(0).toString(), QStringLiteral("Videollamadas no disponibles"));

        // The screen is gone before the question is due: nothing is asked.
        f.line(":bea!b@h PRIVMSG yo :Te invita a una videollamada " + host + "/sala3");
        f.chat.reset();
        f.clock.advance(chat_events::kCallQuestionDelayMs);
        QCOMPARE(asked.size(), 5);
    }

    // --- own nick, conversations and the state entries -----------------------------------
    void ownNickChangeShowsTheGreenSnackBar()
    {
        ReactionsFixture f;
        QVERIFY(f.start());
        QSignalSpy snack(f.chat.get(), &ChatScreenState::coloredSnackBarRequested);
        f.line(":yo!y@h NICK :yo2");
        QVERIFY(snack.wait());
        QCOMPARE(snack.first(), (QList<QVariant> { "Nick cambiado a yo2", 2000, QColor(0x4C, 0xAF, 0x50) }));
        QCOMPARE(f.scope->read(currentNicknameProvider).state(), std::optional<QString>("yo2"));
    }

    void stateEntriesFollowTheEngine()
    {
        ReactionsFixture f;
        QVERIFY(f.start());

        // Typing of someone else, then its end.
        f.line("@+typing=active :bea!b@h TAGMSG #sala");
        QCOMPARE(f.scope->read(typingIndicatorProvider).state().value("#sala"), std::optional<QString>("bea"));
        f.line("@+typing=done :bea!b@h TAGMSG #sala");
        QVERIFY(!f.scope->read(typingIndicatorProvider).state().value("#sala"));

        // Own away state.
        f.line(":irc.test 306 yo :You have been marked as being away");
        QVERIFY(f.scope->read(userAwayStatusProvider).state().isAway());
        f.line(":irc.test 305 yo :You are no longer marked as being away");
        QVERIFY(!f.scope->read(userAwayStatusProvider).state().isAway());

        // Someone's new avatar: the cache is dropped and the nick stamped.
        QSignalSpy stamped(&f.scope->read(avatarRefreshProvider), &AvatarRefreshNotifier::stamped);
        AvatarService::resetForTests();
        AvatarService::_setCache(QStringLiteral("bea#static"), QStringLiteral("https://web.test/bea.png"));
        AvatarService::_setCache(QStringLiteral("zoe#static"), std::nullopt);
        f.line(":bea!b@h PRIVMSG #sala :\x01"
               "ACTION cambió su avatar\x01");
        QVERIFY(!AvatarService::hasCacheEntryForTests(QStringLiteral("bea#static")));
        QVERIFY(AvatarService::hasCacheEntryForTests(QStringLiteral("zoe#static")));
        QCOMPARE(stamped.size(), 1);
        AvatarService::resetForTests();

        // Many user-list changes in one turn make one refresh, after the frame.
        QSignalSpy refreshed(&f.scope->read(channelsProvider), &NotifierBase::changed);
        for (const char* nick : { "a1", "a2", "a3", "a4" })
            f.line(QStringLiteral(":%1!x@h JOIN #sala").arg(QLatin1String(nick)));
        f.line(":op!o@h TOPIC #sala :tema nuevo");
        const qsizetype before = refreshed.size();
        QTRY_COMPARE(refreshed.size(), before + 1);
        QTest::qWait(20);
        QCOMPARE(refreshed.size(), before + 1);
    }

    void specialChannelsOpenTheirDialogsLater()
    {
        ReactionsFixture f;
        QVERIFY(f.scope->install(voiceAssistantServiceProvider,
                                 std::make_unique<VoiceAssistantService>(std::make_unique<ScriptedSpeechInput>(),
                                                                         std::make_unique<ScriptedSpeechOutput>(),
                                                                         f.clock)));
        QVERIFY(f.start());
        auto* assistant = qobject_cast<VoiceAssistantDialogState*>(&f.scope->read(assistantActionsProvider));
        QVERIFY(assistant);
        RecordingShell werewolf(*f.scope);
        werewolf.recordWerewolf();
        f.line(":yo!y@h JOIN #ayuda");
        f.line(":yo!y@h JOIN #werewolf");
        f.clock.advance(IRCService::kChannelJoinEventDelayMs);
        f.clock.advance(chat_events::kWerewolfIntroDelayMs - 1);
        QCOMPARE(werewolf.of("intro").size(), 0);
        f.clock.advance(1);
        QCOMPARE(werewolf.of("intro").size(), 1);
        QVERIFY(!assistant->isOpen());
        f.clock.advance(chat_events::kHelpAssistantDelayMs - chat_events::kWerewolfIntroDelayMs);
        QVERIFY(assistant->isOpen());
        QCOMPARE(assistant->channelName(), QStringLiteral("#ayuda"));
    }

    // --- received actions -------------------------------------------------------------------
    void receivedActions_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("hug") << ":bea!b@h PRIVMSG yo :\x01"
                                "ACTION 🤗 abraza a yo\x01"
                             << "ActionAnimation::show" << QStringList { "bea 🤗 te ha dado un abrazo" };
        QTest::newRow("slap in a channel, aimed at me") << ":bea!b@h PRIVMSG #sala :\x01"
                                                           "ACTION ✋ yo\x01"
                                                        << "ActionAnimation::show" << QStringList { "bea 🤚 te ha dado una bofetada" };
        QTest::newRow("poke") << ":bea!b@h PRIVMSG yo :\x01PING 1234\x01"
                              << "PokeAnimation::show" << QStringList { "bea" };
        QTest::newRow("kiss") << ":bea!b@h PRIVMSG yo :\x01"
                                 "ACTION 💋\x01"
                              << "showRemoteScare" << QStringList { "bea" };
    }
    void receivedActions()
    {
        QFETCH(QString, line);
        QFETCH(QString, operation);
        ReactionsFixture f;
        QVERIFY(f.start());
        f.line(line);
        // Exactly one thing starts: an overlay or the scare of the effects
        // tools.
        QStringList started;
        for (const QString& call : f.gifts().texts())
            started << call.section(QLatin1Char(' '), 0, 0);
        QCOMPARE(started, QStringList { operation });
        QTEST(f.gifts().argumentsOf(operation), "arguments");
    }

    // --- odd events -------------------------------------------------------------------------
    void eventsForUnknownConversationsChangeNothingElse()
    {
        ReactionsFixture f;
        QVERIFY(f.start());
        QSignalSpy dialog(f.chat->eventDialogs(), &ChatEventDialogsState::joinFailureDialogRequested);
        f.line(":irc.test 474 yo #nunca :Cannot join channel (+b)");
        f.line("@+typing=active :bea!b@h TAGMSG #nunca");
        f.line(":op!o@h TOPIC #nunca :x");
        f.line(":bea!b@h INVITE yo :");
        f.line(":irc.test 475 yo");
        QCOMPARE(f.current(), std::optional<QString>("#otra"));
        QVERIFY(dialog.wait());
        QCOMPARE(dialog.size(), 1);
        QCOMPARE(dialog.first().at(1).toString(), QStringLiteral("Baneado del canal"));
        f.chat->answerCallQuestion(42, true);
        QVERIFY(f.chat->callsStandIn().calls().isEmpty());
    }

    // What waits for the frame is dropped with the screen.
    void deferredStepsEndWithTheScreen()
    {
        ReactionsFixture f;
        QVERIFY(f.start());
        f.line(":op!o@h KICK #otra yo");
        f.line(":irc.test 475 yo #privada :Cannot join channel (+k)");
        f.line(":bea!b@h INVITE yo :#vip");
        f.line(":yo!y@h NICK :yo2");
        f.chat.reset();
        QTest::qWait(20);
        QCOMPARE(f.scope->read(currentNicknameProvider).state(), std::optional<QString>("yo"));
    }
};

WL_TEST_GUILESS_MAIN(TstChatScreenReactions)
#include "tst_chat_screen_reactions.moc"
