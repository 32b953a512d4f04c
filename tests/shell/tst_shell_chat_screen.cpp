// The real chat screen, in a real X window with the layers it loads: every
// request a feature may ask finds the feature that answers it, and a
// request nobody answers is told to the person as "No disponible todavía"
// on the screen's snack bar, with nothing written to the server.

#include "../qml/shot_case.h"
#include "test_main.h"

#include <QSignalSpy>

#include <functional>
#include <utility>

namespace {

// A request no feature of the screen answers.
struct NotBuiltYet {
};

// Ties a type's name to a check for that type. The type exists only at compile time, so
// std::function gives the checks one common type the test can loop over. The name is kept as a
// pointer and has to outlive the pair, as a string literal does.
template <typename R>
std::pair<const char*, std::function<bool(const shell::Router&)>> handled(const char* name)
{
    return { name, [](const shell::Router& router) { return router.handles<R>(); } };
}

} // namespace

class TstShellChatScreen : public ShotCase {
    Q_OBJECT

    ChatScreenState* _chat = nullptr;

    // Must run before a test uses `_chat`. The server listens before the client connects, and the
    // channel is joined before the screen opens. False means that the server, the connection or
    // the screen failed; the caller's QVERIFY then ends the test.
    bool openScreen(ScriptedIrcServer& server)
    {
        if (!server.listen() || !connectNube(server))
            return false;
        joinOrbelnetAsNube();
        _chat = openChat(QStringLiteral("Oscuro"));
        return _chat != nullptr;
    }

    // Everything the engine wrote before now has reached the server.
    bool flushed(ScriptedIrcServer& server, const QString& token)
    {
        // The marker takes the same connection as ordinary lines, so once the server has it, what
        // was written earlier is there too. Distinct tokens keep two waits in one test apart.
        _fx->engine().sendRaw(ScriptedIrcServer::kSyncPrefix + token);
        return server.waitForSync(token);
    }

private slots:
    void everyRequestHasItsFeature()
    {
        ScriptedIrcServer server;
        QVERIFY(openScreen(server));
#define WL_HANDLED(Type) handled<shell::Type>(#Type)
        const std::pair<const char*, std::function<bool(const shell::Router&)>> requests[] = {
            WL_HANDLED(ShowSnack),
            WL_HANDLED(ShowToast),
            WL_HANDLED(JoinChannel),
            WL_HANDLED(OpenPrivateConversation),
            WL_HANDLED(ReplaceComposerText),
            WL_HANDLED(StartVoiceMessage),
            WL_HANDLED(OpenGiftPicker),
            WL_HANDLED(CloseGiftPicker),
            WL_HANDLED(ConfirmClearChannelHistory),
            WL_HANDLED(OpenSupportCentre),
            WL_HANDLED(OpenConnectionDebug),
            WL_HANDLED(OpenUserProfile),
            WL_HANDLED(OpenUserMenu),
            WL_HANDLED(OpenWhois),
            WL_HANDLED(OpenNamesResults),
            WL_HANDLED(OpenListResults),
            WL_HANDLED(OpenWhoResults),
            WL_HANDLED(OpenChannelList),
            WL_HANDLED(OpenChannelModes),
            WL_HANDLED(OpenBanList),
            WL_HANDLED(OpenClearPrivateHistory),
            WL_HANDLED(OpenChannelSettingsMenu),
            WL_HANDLED(OpenNickIdentify),
            WL_HANDLED(OpenNickRegistration),
            WL_HANDLED(OpenServicesMenu),
            WL_HANDLED(OpenAdvancedSettings),
            WL_HANDLED(OpenVirtualIp),
            WL_HANDLED(OpenChannelRegistration),
            WL_HANDLED(OpenRecoverNick),
            WL_HANDLED(OpenModerationTemplates),
            WL_HANDLED(OpenChannelInsights),
            WL_HANDLED(OpenMultisala),
            WL_HANDLED(NoticeIncomingLine),
            WL_HANDLED(TakeIncomingLine),
            WL_HANDLED(ServerConnected),
            WL_HANDLED(OpenIrcOpMenu),
            WL_HANDLED(OpenOperDialog),
            WL_HANDLED(OpenIrcOpResults),
            WL_HANDLED(OpenProfileMenu),
            WL_HANDLED(StartCall),
            WL_HANDLED(StartChannelConference),
            WL_HANDLED(StartPrivateVideoCall),
            WL_HANDLED(OpenConferenceMenu),
            WL_HANDLED(JoinVoiceRoomCall),
            WL_HANDLED(ConfirmGift),
            WL_HANDLED(ShowGiftCard),
            WL_HANDLED(SendMassScare),
            WL_HANDLED(ShowRemoteScare),
            WL_HANDLED(ShowPoke),
            WL_HANDLED(ShowActionOverlay),
            WL_HANDLED(ShowKickOverlay),
            WL_HANDLED(OpenWerewolfMenu),
            WL_HANDLED(OpenWerewolfIntro),
        };
#undef WL_HANDLED
        const shell::Router& router = shellRouter();
        // Names are gathered and compared after the loop, so one failure lists the gaps together:
        // with OpenWhois and StartCall unhandled, it shows both.
        QStringList unanswered;
        for (const auto& [name, handles] : requests) {
            if (!handles(router))
                unanswered << QString::fromLatin1(name);
        }
        QCOMPARE(unanswered, QStringList());
        // The counter-check: a handles() that said yes to every type would pass the loop above.
        QVERIFY(!router.handles<NotBuiltYet>());
    }

    // Told once, on the screen's own snack bar; the server hears nothing.
    void unansweredRequestIsToldAndSendsNothing()
    {
        ScriptedIrcServer server;
        QVERIFY(openScreen(server));
        shell::Router& router = shellRouter();
        // Both spies are made before the request, since a spy records just the signals emitted
        // after its creation.
        QSignalSpy unavailable(&router, &shell::Router::answeredUnavailable);
        QSignalSpy snacks(_chat, &ChatScreenState::snackBarRequested);
        // Lines from connecting and joining may still be on their way. Waiting for them before
        // clearLines() keeps them from being taken for something the request sent.
        QVERIFY(flushed(server, QStringLiteral("before")));
        server.clearLines();

        QVERIFY(!router.request(NotBuiltYet {}));

        // Without this wait the check below could pass merely because a line had not arrived yet.
        QVERIFY(flushed(server, QStringLiteral("after")));
        // The lookahead keeps lines that do not begin with "PING ": "PRIVMSG #sala :hola" would
        // fail the test, "PING abc" would not.
        QCOMPARE(server.texts().filter(QRegularExpression(QStringLiteral("^(?!PING )"))), QStringList());
        QCOMPARE(unavailable.count(), 1);
        QCOMPARE(snacks.count(), 1);
        QCOMPARE(snacks.first().at(0).toString(), QStringLiteral("No disponible todavía"));
        QCOMPARE(snacks.first().at(1).toInt(), shell::kNotAvailableYetSnackMs);
        QObject* bar = _saver->find(QStringLiteral("chatSnack"));
        QVERIFY(bar);
        // The spy proves the signal; this proves that the text got to the QML item, and retries in
        // case the bar takes it up later.
        QTRY_COMPARE(bar->property("text").toString(), QStringLiteral("No disponible todavía"));
    }
};

WL_SHOTS_MAIN(TstShellChatScreen)
#include "tst_shell_chat_screen.moc"
