// Desktop notifications in the real window against a private InspIRCd: a
// second person mentions the user in a channel in the background and then
// writes privately; the desktop's notification server (a stand-in on the
// test's own session bus) shows each line and the badge counts them, the
// badge clears when the application is active again, and with the server
// gone the chat goes on quietly.

#include "../harness/raw_line_client.h"
#include "notification_server_stand_in.h"
#include "private_session_bus.h"
#include "providers/connection_state_providers.h"
#include "providers/notification_service_provider.h"
#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "screens/chat/chat_screen_state.h"
#include "services/irc/irc_service.h"
#include "test_env.h"
#include "test_main.h"
#include "window_fixture.h"

#include <QGuiApplication>
#include <QtTest/QtTest>

#include <memory>

WL_PRIVATE_SESSION_BUS();

namespace {

const QString kNick = QStringLiteral("Sauce");
const QString kPeerNick = QStringLiteral("Brezo");
const QString kChannel = QStringLiteral("#orbelnet");
const QString kOtherChannel = QStringLiteral("#club");

int unread(const QString& conversation)
{
    return WindowFixture::scope().read(unreadMessagesProvider).state().value(conversation);
}

// What the application hears from the window system when it loses and
// regains the user's attention.
void setApplicationState(Qt::ApplicationState state)
{
    QMetaObject::invokeMethod(qGuiApp, "applicationStateChanged", Qt::DirectConnection, Q_ARG(Qt::ApplicationState, state));
}

} // namespace

class TstDesktopNotificationsFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<NotificationServerStandIn> _server;
    std::unique_ptr<WindowFixture> _w;
    std::unique_ptr<RawLineClient> _peer;

    ChatScreenState* chat() const
    {
        QObject* screen = _w->find(QStringLiteral("chatScreen"));
        return screen ? qobject_cast<ChatScreenState*>(screen->property("controller").value<QObject*>()) : nullptr;
    }

private slots:
    void initTestCase()
    {
        WL_REQUIRE_SERVICE(PrivateSessionBus::isRunning(), qPrintable(PrivateSessionBus::errorString()));
        _server = std::make_unique<NotificationServerStandIn>(QStringList { "body", "body-markup" });
        QVERIFY2(_server->start(), qPrintable(_server->errorString()));
        _w = std::make_unique<WindowFixture>();
        WL_REQUIRE_SERVICE(_w->startServer(), qPrintable(_w->errorString()));
        _peer = WindowFixture::connectPeer(_w->ircd(), kPeerNick);
        QVERIFY2(_w->open(), qPrintable(_w->errorString()));
    }

    void cleanupTestCase()
    {
        _peer.reset();
        _w.reset();
        _server.reset();
    }

    // The user is in #orbelnet with the second person, and looks at #club.
    void guestEntersAndMovesOn()
    {
        QVERIFY2(_w->logInAsGuest(kNick, kChannel, _w->ircd().host()), qPrintable(_w->errorString()));
        QVERIFY(_peer->waitFor(QStringLiteral(" 001 "), WindowFixture::kLoginWaitMs));
        _peer->send(QStringLiteral("JOIN ") + kChannel);
        QVERIFY(_peer->waitFor(QStringLiteral(" 366 %1 %2 ").arg(kPeerNick, kChannel)));
        QVERIFY(chat());
        chat()->joinChannel(kOtherChannel);
        QVERIFY(_w->waitFor([] { return WindowFixture::engine().channel(kOtherChannel) != nullptr; }));
        QVERIFY(_w->waitFor([] {
            return WindowFixture::scope().read(currentChannelProvider).state() == std::optional<QString>(kOtherChannel);
        }));
        // The screen's start asked the server what it can show.
        QVERIFY(_w->waitFor([&] { return _server->capabilityRequests() >= 1; }));
    }

    // A mention in the background: the badge shows 1, then the
    // notification; the next mention makes it 2. Markup the server would
    // read arrives as text.
    void mentionsAreShownAndCounted()
    {
        QVERIFY2(WindowFixture::engine().isRegistered(), "needs the login of the previous step");
        _peer->send(QStringLiteral("PRIVMSG %1 :%2: mira <b>esto</b>").arg(kChannel, kNick));
        QVERIFY(_server->waitForNotifications(1, WindowFixture::kDefaultWaitMs));
        QCOMPARE(_server->badgeCounts(), (QList<qint64> { 1 }));
        const NotificationServerStandIn::Notification first = _server->notifications().first();
        QCOMPARE(first.summary, QStringLiteral("Mencionado en #orbelnet"));
        QCOMPARE(first.body, QStringLiteral("Brezo: Sauce: mira &lt;b&gt;esto&lt;/b&gt;"));
        QCOMPARE(first.appName, QStringLiteral("Wyrmlight"));

        _peer->send(QStringLiteral("PRIVMSG %1 :\x02%2\x02, ¿vienes?").arg(kChannel, kNick));
        QVERIFY(_server->waitForNotifications(2, WindowFixture::kDefaultWaitMs));
        QCOMPARE(_server->badgeCounts(), (QList<qint64> { 1, 2 }));
        QCOMPARE(_server->notifications().last().body, QStringLiteral("Brezo: Sauce, ¿vienes?"));
        QCOMPARE(unread(kChannel), 2);

        // A line that does not mention the user counts in its channel only.
        _peer->send(QStringLiteral("PRIVMSG %1 :hola a todos").arg(kChannel));
        QVERIFY(_w->waitFor([] { return unread(kChannel) == 3; }));
        _peer->send(QStringLiteral("PRIVMSG %1 :¿sigues ahí?").arg(kNick));
        QVERIFY(_server->waitForNotifications(3, WindowFixture::kDefaultWaitMs));
        QCOMPARE(_server->badgeCounts(), (QList<qint64> { 1, 2, 3 }));
        QCOMPARE(_server->notifications().last().summary, QStringLiteral("Mensaje privado · brezo"));
        QCOMPARE(_server->notifications().last().body, QStringLiteral("Brezo: ¿sigues ahí?"));
    }

    // The user comes back to the window: the badge clears.
    void activationClearsTheBadge()
    {
        QVERIFY2(_server->badges().size() == 3, "needs the notifications of the previous step");
        setApplicationState(Qt::ApplicationInactive);
        setApplicationState(Qt::ApplicationActive);
        QVERIFY(_server->waitForBadges(4, WindowFixture::kDefaultWaitMs));
        QCOMPARE(_server->badgeCounts().last(), 0);
        QCOMPARE(WindowFixture::scope().read(notificationServiceProvider).unreadCount(), 0);
    }

    // The desktop's notification server goes away: the next mention is
    // counted in its channel, and the chat goes on.
    void withoutTheServerTheChatGoesOn()
    {
        QVERIFY2(WindowFixture::engine().isRegistered(), "needs the login of the first step");
        _server.reset();
        const int before = unread(kChannel);
        _peer->send(QStringLiteral("PRIVMSG %1 :%2: ¿me oyes?").arg(kChannel, kNick));
        QVERIFY(_w->waitFor([&] { return unread(kChannel) == before + 1; }));
        QCOMPARE(WindowFixture::scope().read(notificationServiceProvider).unreadCount(), 1);
        // The window still takes the user's lines.
        QVERIFY(chat()->send(QStringLiteral("sigo aquí")));
    }
};

WL_TEST_MAIN(TstDesktopNotificationsFlow)
#include "tst_desktop_notifications_flow.moc"
