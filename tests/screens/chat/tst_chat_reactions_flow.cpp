// What the chat screen shows when the server and a second person act, in
// the real window against a private InspIRCd: an invite-only channel's
// refusal, an invitation answered in its dialog, a keyed channel retried
// with the right key, a kick by the channel operator, a mention in a
// channel in the background, and the second person typing.

#include "../../harness/raw_line_client.h"
#include "providers/connection_state_providers.h"
#include "providers/notification_service_provider.h"
#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "recording_notification_service.h"
#include "screens/chat/chat_screen_state.h"
#include "services/irc/irc_service.h"
#include "test_env.h"
#include "test_main.h"
#include "window_fixture.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QStyleHints>
#include <QtTest/QtTest>

#include <algorithm>
#include <memory>

namespace {

const QString kNick = QStringLiteral("Sauce");
const QString kPeerNick = QStringLiteral("Brezo");
const QString kChannel = QStringLiteral("#orbelnet");

} // namespace

class TstChatReactionsFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> _w;
    std::unique_ptr<RawLineClient> _peer;

    ChatScreenState* chat() const
    {
        QObject* screen = _w->find(QStringLiteral("chatScreen"));
        return screen ? qobject_cast<ChatScreenState*>(screen->property("controller").value<QObject*>()) : nullptr;
    }
    static std::optional<QString> current() { return WindowFixture::scope().read(currentChannelProvider).state(); }

    // The second person receives, from line `from` on, a line that holds
    // every one of `needles` (or of `orNeedles`, when given).
    bool peerGets(const QStringList& needles, int from = 0, int timeoutMs = 10'000, const QStringList& orNeedles = {})
    {
        const auto holds = [](const QString& line, const QStringList& all) {
            return !all.isEmpty() && std::all_of(all.begin(), all.end(), [&](const QString& n) { return line.contains(n); });
        };
        return QTest::qWaitFor([&] {
            for (qsizetype i = from; i < _peer->lines.size(); ++i)
                if (holds(_peer->lines[i], needles) || holds(_peer->lines[i], orNeedles))
                    return true;
            return false;
        },
                               timeoutMs);
    }
    // The user's JOIN of `channel` reached the second person.
    bool peerSeesJoin(const QString& channel, int from)
    {
        return peerGets({ QStringLiteral(":%1!").arg(kNick), QStringLiteral(" JOIN "), channel }, from);
    }
    int mark() const { return int(_peer->lines.size()); }

    // Like a person: two clicks on different controls are never one double
    // click (the window would take the second press as one).
    bool click(const QString& objectName)
    {
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
        return _w->click(objectName);
    }

    bool headerShows(const QString& conversation)
    {
        return _w->waitFor([&] { return _w->showsText(QStringLiteral("chatHeaderTitle"), conversation); });
    }

    // The second person opens `channel` (and so operates it) with `modes`.
    bool peerOpens(const QString& channel, const QString& modes)
    {
        _peer->send(QStringLiteral("JOIN ") + channel);
        if (!_peer->waitFor(QStringLiteral(" 366 %1 %2 ").arg(kPeerNick, channel)))
            return false;
        _peer->send(QStringLiteral("MODE %1 %2").arg(channel, modes));
        // The server's echo: "MODE #channel :+i" or "MODE #channel +k :key".
        return peerGets({ QStringLiteral(" MODE ") + channel + u' ', modes.section(u' ', 0, 0) });
    }

    QString peerLines() const { return _peer->lines.join(QLatin1Char('\n')); }

private slots:
    void initTestCase()
    {
        _w = std::make_unique<WindowFixture>();
        WL_REQUIRE_SERVICE(_w->startServer(), qPrintable(_w->errorString()));
        // The second person sends typing notices, which need message tags.
        _peer = WindowFixture::connectPeer(_w->ircd(), kPeerNick, { QStringLiteral("message-tags") });
        // Notifications are recorded here; the desktop's own are seen by
        // the notification flow test.
        QVERIFY(WindowFixture::scope().install(notificationServiceProvider, std::make_unique<RecordingNotificationService>()));
        QVERIFY2(_w->open(), qPrintable(_w->errorString()));
    }

    void cleanupTestCase()
    {
        _peer.reset();
        _w.reset();
    }

    void guestEntersTheChannel()
    {
        QVERIFY2(_w->logInAsGuest(kNick, kChannel, _w->ircd().host()), qPrintable(_w->errorString()));
        QVERIFY(_peer->waitFor(QStringLiteral(" 001 "), WindowFixture::kLoginWaitMs));
        const int from = mark();
        _peer->send(QStringLiteral("JOIN ") + kChannel);
        // The user is in the names list the second person gets, or joins after.
        QVERIFY2(peerGets({ QStringLiteral(" 353 "), kNick }, from, WindowFixture::kLoginWaitMs,
                          { QStringLiteral(":%1!").arg(kNick), QStringLiteral(" JOIN "), kChannel }),
                 qPrintable(peerLines()));
        QVERIFY(chat());
    }

    // "+i": the refusal's dialog says why, and the screen stays where it was.
    void inviteOnlyChannelShowsItsTitle()
    {
        QVERIFY2(WindowFixture::engine().isRegistered(), "needs the login of the previous step");
        QVERIFY2(peerOpens(QStringLiteral("#club"), QStringLiteral("+i")), qPrintable(peerLines()));
        chat()->joinChannel(QStringLiteral("#club"));
        QVERIFY(_w->waitShown(QStringLiteral("joinFailureDialog")));
        QCOMPARE(_w->find(QStringLiteral("joinFailureDialog"))->property("title").toString(), QStringLiteral("Canal solo por invitación"));
        QVERIFY(_w->find(QStringLiteral("joinFailureText"))->property("text").toString().startsWith(QStringLiteral("No puedes entrar en #club.")));
        QVERIFY(!_w->isShown(QStringLiteral("joinFailureKeyField")));
        QCOMPARE(current(), std::optional<QString>(kChannel));
        QVERIFY(click(QStringLiteral("joinFailureOkButton")));
        QVERIFY(_w->waitFor([&] { return !_w->isShown(QStringLiteral("joinFailureDialog")); }));
        QVERIFY(headerShows(kChannel));
    }

    // An INVITE opens the invitation, and joining from it gets in.
    void invitationJoins()
    {
        QVERIFY2(WindowFixture::engine().isRegistered(), "needs the login of the previous step");
        _peer->send(QStringLiteral("INVITE %1 #club").arg(kNick));
        QVERIFY(_w->waitShown(QStringLiteral("invitationDialog")));
        QCOMPARE(_w->find(QStringLiteral("invitationText"))->property("text").toString(),
                 kPeerNick + QStringLiteral(" te ha invitado a unirte a esta multisala"));
        const int from = mark();
        QVERIFY(click(QStringLiteral("invitationJoinButton")));
        QVERIFY2(peerSeesJoin(QStringLiteral("#club"), from), qPrintable(peerLines()));
        QVERIFY(headerShows(QStringLiteral("#club")));
    }

    // "+k": a wrong key is refused; the dialog's retry with the right one
    // gets in.
    void keyedChannelRetriesWithTheRightKey()
    {
        QVERIFY2(WindowFixture::engine().isRegistered(), "needs the login of the previous step");
        QVERIFY2(peerOpens(QStringLiteral("#bodega"), QStringLiteral("+k secreto")), qPrintable(peerLines()));
        chat()->joinChannel(QStringLiteral("#bodega"), QStringLiteral("mala"));
        QVERIFY(_w->waitShown(QStringLiteral("joinFailureDialog")));
        QCOMPARE(_w->find(QStringLiteral("joinFailureDialog"))->property("title").toString(), QStringLiteral("Clave de canal incorrecta"));
        QVERIFY(_w->waitShown(QStringLiteral("joinFailureKeyField")));
        QVERIFY(_w->typeText(QStringLiteral("joinFailureKeyField"), QStringLiteral("secreto")));
        const int from = mark();
        QVERIFY(click(QStringLiteral("joinFailureRetryButton")));
        QVERIFY2(peerSeesJoin(QStringLiteral("#bodega"), from), qPrintable(peerLines()));
        QVERIFY(headerShows(QStringLiteral("#bodega")));
    }

    // Kicked by the operator from the channel on screen: the joined channel
    // opened first (#orbelnet, at login, before #club) takes its place.
    void kickMovesToTheNextJoinedChannel()
    {
        QVERIFY2(WindowFixture::engine().isRegistered(), "needs the login of the previous step");
        QCOMPARE(current(), std::optional<QString>(QStringLiteral("#bodega")));
        _peer->send(QStringLiteral("KICK #bodega %1 :fuera").arg(kNick));
        QVERIFY(_w->waitFor([&] { return current() == std::optional<QString>(kChannel); }));
        QVERIFY(headerShows(kChannel));
        QVERIFY(!WindowFixture::engine().isChannelJoined(QStringLiteral("#bodega")));
        // The next steps read #orbelnet from the background.
        WindowFixture::scope().read(currentChannelProvider).set(QStringLiteral("#club"));
        QVERIFY(headerShows(QStringLiteral("#club")));
    }

    // A mention in a channel in the background counts there, and the
    // desktop notification is asked for.
    void mentionInABackgroundChannel()
    {
        QVERIFY2(WindowFixture::engine().isRegistered(), "needs the login of the previous step");
        ProviderScope& scope = WindowFixture::scope();
        auto* notifications = dynamic_cast<RecordingNotificationService*>(&scope.read(notificationServiceProvider));
        QVERIFY(notifications);
        const qsizetype before = notifications->notifications().size();
        const QString text = kNick + QStringLiteral(", ¿te vienes luego?");
        _peer->send(QStringLiteral("PRIVMSG %1 :%2").arg(kChannel, text));
        QVERIFY(_w->waitFor([&] { return scope.read(unreadMessagesProvider).state().value(kChannel) == 1; }));
        QCOMPARE(notifications->notifications().size(), before + 1);
        QCOMPARE(notifications->notifications().last(),
                 (QStringList { QStringLiteral("Mencionado en ") + kChannel, kPeerNick + QStringLiteral(": ") + text, kChannel }));
        // The header's badge counts the conversation.
        QVERIFY(_w->waitFor([&] { return _w->isShown(QStringLiteral("chatUnreadBadge")); }));
    }

    // The second person types in the channel on screen.
    void typingShowsInTheTypingEntry()
    {
        QVERIFY2(WindowFixture::engine().isRegistered(), "needs the login of the previous step");
        ProviderScope& scope = WindowFixture::scope();
        _peer->send(QStringLiteral("@+typing=active TAGMSG #club"));
        QVERIFY(_w->waitFor([&] {
            return scope.read(typingIndicatorProvider).state().value(QStringLiteral("#club")) == std::optional<QString>(kPeerNick);
        }));
    }
};

WL_TEST_MAIN(TstChatReactionsFlow)
#include "tst_chat_reactions_flow.moc"
