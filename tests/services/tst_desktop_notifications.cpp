// Desktop notifications and the badge, from a chat line to the desktop's
// notification server: the chat screen's decision, the notification
// channel, and its freedesktop handler against a stand-in server on a
// private session bus. Without a server, or without a bus, every request
// ends quietly and the chat goes on.

#include "../screens/chat/chat_fixture.h"
#include "notification_server_stand_in.h"
#include "platform/freedesktop_notifications.h"
#include "platform/method_channel.h"
#include "private_session_bus.h"
#include "providers/connection_state_providers.h"
#include "providers/conversation_list_providers.h"
#include "providers/notification_service_provider.h"
#include "providers/notification_settings_provider.h"
#include "qml/app_lifecycle.h"
#include "services/desktop_notification_service.h"
#include "test_main.h"

#include <QDBusConnection>
#include <QHash>
#include <QTest>

#include <memory>
#include <optional>

WL_PRIVATE_SESSION_BUS();

namespace {

const QString kOwn = QStringLiteral("yo");
const QStringList kPlain { QStringLiteral("body") };
const QStringList kMarkup { QStringLiteral("body"), QStringLiteral("body-markup") };

// The chat screen connected as "yo" in #sala and #otra, with #otra on
// screen, over the real notification service; the desktop handler of the
// channel talks to `bus`.
struct NotifyFixture : ChatFixture {
    std::unique_ptr<FreedesktopNotifications> desktop;

    bool start(const QDBusConnection& bus = QDBusConnection::sessionBus())
    {
        desktop = std::make_unique<FreedesktopNotifications>(bus);
        desktop->registerHandler();
        if (!connect(kOwn))
            return false;
        for (const char* channel : { "#sala", "#otra" })
            line(QStringLiteral(":yo!y@h JOIN ") + QLatin1String(channel));
        setCurrent(QStringLiteral("#otra"));
        screen();
        return true;
    }
    DesktopNotificationService& notifications() { return scope->read(notificationServiceProvider); }
    int unread(const QString& conversation) { return scope->read(unreadMessagesProvider).state().value(conversation); }
};

// The answers of the notification channel's calls, by method.
struct ChannelAnswers {
    QHash<QString, std::optional<QString>> answers;
    void call(const QString& method, const QVariant& arguments)
    {
        MethodChannel(ChannelNotificationService::kChannelName)
            .invokeMethod(method, arguments, [this, method](const std::optional<QString>& e) { answers.insert(method, e); });
    }
};

} // namespace

class TstDesktopNotifications : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        WL_REQUIRE_SERVICE(PrivateSessionBus::isRunning(), qPrintable(PrivateSessionBus::errorString()));
        QVERIFY(QDBusConnection::sessionBus().isConnected());
    }

    // Which chat lines reach the desktop. A line that must not is followed by
    // one that must: the badge then starts at 1 and only the second line
    // is shown.
    void chatLinesReachTheDesktop_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("muted");
        QTest::addColumn<QStringList>("summaries");
        QTest::addColumn<QStringList>("bodies");
        const QString mention = QStringLiteral(":bea!b@h PRIVMSG #sala :yo: ¿vienes?");
        QTest::newRow("a mention in another channel")
            << mention << QString() << QStringList { "Mencionado en #sala", "Mencionado en #sala" }
            << QStringList { "bea: yo: ¿vienes?", "cid: yo, mira" };
        QTest::newRow("a private line") << QStringLiteral(":Bea!b@h PRIVMSG yo :¿estás?") << QString()
                                        << QStringList { "Mensaje privado · bea", "Mencionado en #sala" }
                                        << QStringList { "Bea: ¿estás?", "cid: yo, mira" };
        QTest::newRow("a muted sender") << mention << QStringLiteral("bea") << QStringList { "Mencionado en #sala" }
                                        << QStringList { "cid: yo, mira" };
        QTest::newRow("the conversation on screen")
            << QStringLiteral(":bea!b@h PRIVMSG #otra :yo: ¿vienes?") << QString()
            << QStringList { "Mencionado en #sala" } << QStringList { "cid: yo, mira" };
        QTest::newRow("no mention") << QStringLiteral(":bea!b@h PRIVMSG #sala :hola a todos") << QString()
                                    << QStringList { "Mencionado en #sala" } << QStringList { "cid: yo, mira" };
    }

    void chatLinesReachTheDesktop()
    {
        QFETCH(QString, first);
        QFETCH(QString, muted);
        QFETCH(QStringList, summaries);
        QFETCH(QStringList, bodies);
        NotificationServerStandIn server(kPlain);
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        NotifyFixture f;
        QVERIFY(f.start());
        if (!muted.isEmpty())
            f.scope->read(notificationSettingsProvider).toggleMuteUser(muted);

        f.line(first);
        f.line(QStringLiteral(":cid!c@h PRIVMSG #sala :yo, mira"));
        QVERIFY(server.waitForNotifications(summaries.size()));
        QVERIFY(server.waitForBadges(summaries.size()));
        // Nothing more is on its way: the server answers in order.
        QTest::qWait(50);

        QList<qint64> counts;
        for (int i = 1; i <= summaries.size(); ++i)
            counts << i;
        QCOMPARE(server.badgeCounts(), counts);
        QCOMPARE(f.notifications().unreadCount(), int(summaries.size()));
        QStringList gotSummaries;
        QStringList gotBodies;
        for (const NotificationServerStandIn::Notification& n : server.notifications()) {
            gotSummaries << n.summary;
            gotBodies << n.body;
            QCOMPARE(n.appName, QStringLiteral("Wyrmlight"));
            QCOMPARE(n.hints.value(QStringLiteral("category")).toString(), QStringLiteral("im.received"));
            QCOMPARE(n.expireTimeout, -1);
        }
        QCOMPARE(gotSummaries, summaries);
        QCOMPARE(gotBodies, bodies);
        for (const NotificationServerStandIn::Badge& b : server.badges()) {
            QCOMPARE(b.appUri, QStringLiteral("application://wyrmlight.desktop"));
            QVERIFY(b.visible);
        }
    }

    // The body as the server gets it: IRC formatting gone, and the
    // characters of markup escaped only for a server that reads markup.
    void bodyAsTheServerTakesIt_data()
    {
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("body");
        const QString tagged = QStringLiteral("bea: <b>hola</b> & <i>adiós</i>");
        QTest::newRow("markup, escaped") << kMarkup << tagged
                                         << QStringLiteral("bea: &lt;b&gt;hola&lt;/b&gt; &amp; &lt;i&gt;adiós&lt;/i&gt;");
        QTest::newRow("plain text, as written") << kPlain << tagged << tagged;
        QTest::newRow("an entity stays text") << kMarkup << QStringLiteral("bea: &amp; es un &")
                                              << QStringLiteral("bea: &amp;amp; es un &amp;");
        QTest::newRow("IRC formatting removed")
            << kMarkup << QStringLiteral("bea: \x02negrita\x02 \x03"
                                         "04,01rojo\x0f \x1d"
                                         "cursiva\x1d \x1fsub\x1f")
            << QStringLiteral("bea: negrita rojo cursiva sub");
        const QString longText = QStringLiteral("bea: ") + QString(20000, u'x') + QStringLiteral(" <fin>");
        QTest::newRow("a very long line, whole") << kPlain << longText << longText;
    }

    void bodyAsTheServerTakesIt()
    {
        QFETCH(QStringList, capabilities);
        QFETCH(QString, text);
        QFETCH(QString, body);
        NotificationServerStandIn server(capabilities);
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        FreedesktopNotifications desktop;
        desktop.registerHandler();
        ChannelNotificationService service;
        service.initialize();
        service.showNotification(QStringLiteral("Mensaje privado"), text, QStringLiteral("bea"));
        QVERIFY(server.waitForNotifications(1));
        QCOMPARE(server.notifications().first().body, body);
        QCOMPARE(server.notifications().first().summary, QStringLiteral("Mensaje privado · bea"));
        // The capabilities were asked for once, by the start.
        QCOMPARE(server.capabilityRequests(), 1);
    }

    // Back in the window, the badge clears and the count starts again.
    void activationClearsTheBadge()
    {
        NotificationServerStandIn server(kPlain);
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        NotifyFixture f;
        QVERIFY(f.start());
        AppLifecycle lifecycle(*f.scope);

        f.line(QStringLiteral(":bea!b@h PRIVMSG #sala :yo: uno"));
        f.line(QStringLiteral(":bea!b@h PRIVMSG #sala :yo: dos"));
        QVERIFY(server.waitForBadges(2));
        lifecycle.handleApplicationState(Qt::ApplicationInactive);
        lifecycle.handleApplicationState(Qt::ApplicationActive);
        QVERIFY(server.waitForBadges(3));
        QCOMPARE(server.badges().last().count, 0);
        QVERIFY(!server.badges().last().visible);
        QCOMPARE(f.notifications().unreadCount(), 0);

        // Active again with nothing counted: nothing to clear.
        lifecycle.handleApplicationState(Qt::ApplicationInactive);
        lifecycle.handleApplicationState(Qt::ApplicationActive);
        f.line(QStringLiteral(":bea!b@h PRIVMSG #sala :yo: tres"));
        QVERIFY(server.waitForNotifications(3));
        QVERIFY(server.waitForBadges(4));
        QCOMPARE(server.badgeCounts(), (QList<qint64> { 1, 2, 0, 1 }));
    }

    // No notification server on the bus, or no bus at all: every request of
    // the channel is answered with an error soon, nothing waits, and the
    // chat counts its lines as ever.
    void withoutAServerAllEndsQuietly_data()
    {
        QTest::addColumn<bool>("bus");
        QTest::newRow("no notification server") << true;
        QTest::newRow("no session bus") << false;
    }

    void withoutAServerAllEndsQuietly()
    {
        QFETCH(bool, bus);
        const QString noBus = QStringLiteral("wl-no-bus");
        const QDBusConnection connection = bus
            ? QDBusConnection::sessionBus()
            : QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/wyrmlight-bus"), noBus);
        QCOMPARE(connection.isConnected(), bus);
        {
            NotifyFixture f;
            QVERIFY(f.start(connection));
            ChannelAnswers calls;
            calls.call(ChannelNotificationService::kInitialize, {});
            calls.call(ChannelNotificationService::kShowNotification,
                       QVariantMap { { "title", "Mensaje privado" }, { "body", "bea: hola" }, { "subtitle", "bea" } });
            calls.call(ChannelNotificationService::kUpdateBadge, QVariantMap { { "count", 3 } });
            QVERIFY(QTest::qWaitFor([&] { return calls.answers.size() == 3; }, 3000));
            // No bus can carry the badge signal; on a bus it goes out to
            // whoever listens, nobody here.
            QVERIFY(calls.answers.value(ChannelNotificationService::kInitialize).has_value());
            QVERIFY(calls.answers.value(ChannelNotificationService::kShowNotification).has_value());
            QCOMPARE(calls.answers.value(ChannelNotificationService::kUpdateBadge).has_value(), !bus);

            f.line(QStringLiteral(":bea!b@h PRIVMSG #sala :yo: ¿hay alguien?"));
            f.line(QStringLiteral(":bea!b@h PRIVMSG yo :¿hola?"));
            QCOMPARE(f.unread(QStringLiteral("#sala")), 1);
            QCOMPARE(f.unread(QStringLiteral("bea")), 1);
            QCOMPARE(f.notifications().unreadCount(), 2);
            QTest::qWait(100);
        }
        if (!bus)
            QDBusConnection::disconnectFromBus(noBus);
    }

    // With no handler on the channel at all (nothing registered it), each
    // request ends at once with the channel's error.
    void aChannelWithoutHandlerAnswersAnError()
    {
        QVERIFY(!MethodChannel::hasHandler(ChannelNotificationService::kChannelName));
        ChannelAnswers calls;
        calls.call(ChannelNotificationService::kInitialize, {});
        calls.call(ChannelNotificationService::kUpdateBadge, QVariantMap { { "count", 1 } });
        QCOMPARE(calls.answers.size(), 2);
        QCOMPARE(calls.answers.value(ChannelNotificationService::kInitialize), MethodChannel::kNoHandlerError);
        QCOMPARE(calls.answers.value(ChannelNotificationService::kUpdateBadge), MethodChannel::kNoHandlerError);
        ChannelNotificationService service;
        service.initialize();
        service.incrementUnread();
        service.showNotification(QStringLiteral("Mensaje privado"), QStringLiteral("bea: hola"), QString());
        QCOMPARE(service.unreadCount(), 1);
    }
};

WL_TEST_GUILESS_MAIN(TstDesktopNotifications)
#include "tst_desktop_notifications.moc"
