// A scheduled message that falls due while its sender is disconnected from a
// real InspIRCd goes out after the reconnect and join, and a second client
// sees it exactly once. Real time throughout, kept to a few seconds.

#include "inspircd_fixture.h"
#include "platform/preference_store.h"
#include "services/irc/irc_service.h"
#include "services/scheduled_messages_service.h"
#include "test_env.h"
#include "test_main.h"
#include "utils/time_source.h"

#include <QTest>

#include <memory>

namespace {

// Sends one scheduled message across a real disconnect and counts the copies that arrive. Each
// client pairs an engine with the raw lines it logs and the outcome of its latest registration.
// Sender and reader join one channel, the sender leaves the server, the message falls due in the
// gap, and the same engine then registers and joins again. The proof comes from the reader's
// lines, so it covers what the server delivered and not just what the sender's service believes.
struct Client {
    IRCService engine { TimeSource::system() };
    QStringList raw;
    // Outer empty means no answer yet; outer set with the inner empty means registered; an inner
    // value is the failure.
    std::optional<std::optional<AsyncError>> registered;

    Client()
    {
        engine.addDebugLogListener([this](const QString& l) { raw << l; });
    }

    void start(const InspircdFixture& ircd, const QString& nick)
    {
        // Needed on the second start: the first answer would otherwise end the wait before the
        // reconnect is done.
        registered.reset();
        ircd.connectAndRegister(engine, nick, [this](std::optional<AsyncError> r) { registered = r; });
    }

    int privmsgCount(const QString& nick, const QString& target, const QString& text) const
    {
        const QString head = QStringLiteral(":%1!").arg(nick);
        const QString tail = QStringLiteral(" PRIVMSG %1 :%2").arg(target, text);
        int n = 0;
        for (QString line : raw) {
            // A message tag block, up to the first space, comes before the prefix and would hide
            // it from startsWith.
            if (line.startsWith('@'))
                line = line.mid(line.indexOf(' ') + 1);
            n += line.startsWith(head) && line.endsWith(tail);
        }
        return n;
    }
};

} // namespace

class TstScheduledMessagesInspircd : public QObject {
    Q_OBJECT

    std::unique_ptr<InspircdFixture> _ircd;

private slots:
    void initTestCase()
    {
        _ircd = std::make_unique<InspircdFixture>();
        WL_REQUIRE_SERVICE(_ircd->start(), qPrintable(_ircd->errorString()));
        DeploymentSettings::setInstance(_ircd->deploymentSettings());
    }
    void cleanupTestCase() { _ircd.reset(); }

    void dueWhileDisconnectedIsSentOnceAfterReconnect()
    {
        const QString channel = QStringLiteral("#programado");
        const QString text = QStringLiteral("mensaje programado ñ");
        Client sender, reader;
        sender.start(*_ircd, "Programa");
        reader.start(*_ircd, "Lectora");
        // A failed registration ends this wait too; the next check tells success from failure.
        QVERIFY(QTest::qWaitFor([&] { return sender.registered && reader.registered; }, 10'000));
        QVERIFY(!sender.registered->has_value() && !reader.registered->has_value());
        sender.engine.joinChannel(channel);
        reader.engine.joinChannel(channel);
        QVERIFY(QTest::qWaitFor([&] {
            return sender.engine.isChannelJoined(channel) && reader.engine.isChannelJoined(channel);
        },
                                5000));

        MemoryPreferenceStore prefs;
        // Declared after the store and the clients, so it is destroyed before the store and the
        // engine it was given.
        ScheduledMessagesService service(prefs, TimeSource::system(), &sender.engine);
        service.onSend = ScheduledMessagesService::sendThrough(sender.engine);

        bool gone = false;
        sender.engine.disconnect("vuelvo enseguida", [&](std::optional<AsyncError>) { gone = true; });
        QVERIFY(QTest::qWaitFor([&] { return gone; }, 5000));

        const auto r = service.scheduleMessage(channel, text, TimeSource::system().nowMs() + 200);
        QVERIFY(r.ok());
        QVERIFY(QTest::qWaitFor([&] { return service.waitingIds() == QStringList { r.id }; }, 3000));
        QCOMPARE(service.scheduledMessages().size(), 1);

        sender.start(*_ircd, "Programa");
        QVERIFY(QTest::qWaitFor([&] { return sender.registered.has_value(); }, 10'000));
        QVERIFY(!sender.registered->has_value());
        sender.engine.joinChannel(channel);

        QVERIFY(QTest::qWaitFor([&] { return reader.privmsgCount("Programa", channel, text) > 0; }, 5000));
        QVERIFY(service.scheduledMessages().isEmpty());
        QCOMPARE(prefs.getString(ScheduledMessagesService::storageKey), std::optional<QString>("[]"));
        // A fifth of a retry interval is left for a second copy to reach the reader.
        QTest::qWait(ScheduledMessagesService::kRetryIntervalMs / 5);
        QCOMPARE(reader.privmsgCount("Programa", channel, text), 1);
    }
};

WL_TEST_GUILESS_MAIN(TstScheduledMessagesInspircd)
#include "tst_scheduled_messages_inspircd.moc"
