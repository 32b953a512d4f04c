// Two engines against a real InspIRCd on loopback, over TLS trusting only the
// test CA: registration, joins and a long multi-byte message relayed whole.

#include "inspircd_fixture.h"
#include "manual_time_source.h"
#include "services/irc/irc_service.h"
#include "services/irc/irc_socket_connection.h"
#include "test_env.h"
#include "test_main.h"

#include <QTest>

#include <memory>

namespace {

// Drives IRC engines against a live server and checks what the other side receives. Two kinds of
// time are in play: socket traffic moves in real time while a test waits in the event loop, but
// engine timers move only through tick(). Each Client logs its engine's debug lines in raw from
// construction on, so tests can wait for a server line and read relayed texts back from it. A test
// starts its clients, waits until both have registered, and only then joins channels. The
// callbacks hold a pointer to the Client, so it must not move.
struct Client {
    ManualTimeSource clock;
    // Takes the clock by its constructor, so clock has to be declared first.
    IRCService engine { clock };
    QStringList raw;
    // The outer optional is empty until the callback has run. After that, an empty inner one means
    // success and a filled one holds the error.
    std::optional<std::optional<AsyncError>> registered;

    Client()
    {
        engine.addDebugLogListener([this](const QString& l) { raw << l; });
    }

    void start(const InspircdFixture& ircd, const QString& nick)
    {
        ircd.connectAndRegister(engine, nick, [this](std::optional<AsyncError> r) { registered = r; });
    }

    // Timers of the engine run on the manual clock; move it with real time.
    void tick(qint64 ms) { clock.advance(ms); }

    // Returns the text after the command for each matching line: ":Ana!u@h PRIVMSG #prueba :hola"
    // gives "hola". Nick and target are matched case-sensitively.
    QStringList privmsgTextsFrom(const QString& nick, const QString& target) const
    {
        QStringList out;
        const QString head = QStringLiteral(":%1!").arg(nick);
        const QString cmd = QStringLiteral(" PRIVMSG %1 :").arg(target);
        for (const QString& l : raw) {
            QString line = l;
            // Message tags come before the sender prefix; left in place, they would make the
            // startsWith(head) test fail.
            if (line.startsWith('@'))
                line = line.mid(line.indexOf(' ') + 1);
            if (line.startsWith(head) && line.contains(cmd))
                out << line.mid(line.indexOf(cmd) + cmd.size());
        }
        return out;
    }
};

// Gives an empty string both while registration is pending and after it succeeded.
QString errorText(const std::optional<std::optional<AsyncError>>& r)
{
    return r && r->has_value() ? (*r)->message : QString();
}

} // namespace

// One server serves all the tests, so each test uses its own nicks and channel to keep clear of
// state left by the others.
class TstIrcServiceInspircd : public QObject {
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

    void twoEnginesRegisterJoinAndRelayWholeLines()
    {
        Client a, b;
        a.start(*_ircd, "Ana");
        b.start(*_ircd, "Beto");
        QVERIFY(QTest::qWaitFor([&] { return a.registered && b.registered; }, 10'000));
        QVERIFY2(!a.registered->has_value(), qPrintable(errorText(a.registered)));
        QVERIFY2(!b.registered->has_value(), qPrintable(errorText(b.registered)));
        QVERIFY(a.engine.hasCap("message-tags"));
        QVERIFY(a.engine.hasCap("multi-prefix"));

        // The two spellings differ in case on purpose: the engine that asked for #Prueba must also
        // report #prueba as joined.
        a.engine.joinChannel("#Prueba");
        b.engine.joinChannel("#prueba");
        QVERIFY(QTest::qWaitFor([&] {
            return a.raw.filter(" JOIN ").size() && b.raw.filter(":Beto!").filter(" JOIN ").size();
        },
                                5000));
        a.tick(IRCService::kJoinConfirmFallbackMs);
        b.tick(IRCService::kJoinConfirmFallbackMs);
        QVERIFY(a.engine.conversations().isJoined("#prueba"));
        QVERIFY(b.engine.conversations().isJoined("#prueba"));

        // A long message of one-, two-, three- and four-byte characters.
        QString text;
        // Counts UTF-8 bytes, not characters. A round adds 13 bytes with a one-digit number, 14
        // with two and 15 with three, so the loop stops after 128 rounds at 1810 bytes.
        for (int i = 0; text.toUtf8().size() < 1800; ++i)
            text += QStringLiteral("añ€😀 %1 ").arg(i);
        QVERIFY(a.engine.sendMessage("#prueba", text));
        const QString body = text; // no line breaks: the wire body is the text
        // Joined without a separator, so a space lost or added at a cut would break the match.
        const bool whole = QTest::qWaitFor([&] { return b.privmsgTextsFrom("Ana", "#prueba").join(QString()) == body; }, 5000);
        if (!whole) {
            for (const QString& p : b.privmsgTextsFrom("Ana", "#prueba"))
                qWarning() << p.toUtf8().size() << p.right(20);
            for (const QString& l : b.raw.filter("PRIVMSG"))
                qWarning() << l.toUtf8().size();
        }
        QVERIFY(whole);
        const QStringList pieces = b.privmsgTextsFrom("Ana", "#prueba");
        // An IRC line holds 512 bytes including CRLF; three of them carry at most 1530, too few
        // for 1810.
        QVERIFY(pieces.size() >= 4);
        // U+FFFD is what decoding leaves where a multi-byte character was cut in two.
        for (const QString& p : pieces)
            QVERIFY(!p.contains(QChar(0xFFFD)));
    }

    void joinReplayArrivesAsAHistoryPage()
    {
        Client a, b;
        a.start(*_ircd, "Hana");
        b.start(*_ircd, "Hugo");
        QVERIFY(QTest::qWaitFor([&] { return a.registered && b.registered; }, 10'000));
        QVERIFY(!a.registered->has_value() && !b.registered->has_value());
        QVERIFY(b.engine.hasCap("batch"));

        a.engine.joinChannel("#historia");
        QVERIFY(QTest::qWaitFor([&] { return a.engine.conversations().isJoined("#historia"); }, 5000));
        a.engine.sendRaw("MODE #historia +H 20:1d");
        // History has to be on before the first message is sent, or that message would be missing
        // from the replay.
        QVERIFY(QTest::qWaitFor([&] { return !a.raw.filter(" MODE #historia +H").isEmpty(); }, 5000));
        for (const char* t : { "uno", "dos", "tres" })
            QVERIFY(a.engine.sendMessage("#historia", t));
        // The server answers in order: its PONG comes after it took the lines.
        a.engine.sendRaw("PING historia-guardada");
        QVERIFY(QTest::qWaitFor([&] { return !a.raw.filter(" PONG ").filter("historia-guardada").isEmpty(); }, 5000));

        QList<IRCMessage> page;
        int pages = 0;
        // Both listeners are added before the join, because the replay follows it at once.
        b.engine.addChathistoryListener([&](const QString& key, const QList<IRCMessage>& p) {
            if (key == "#historia") {
                ++pages;
                page = p;
            }
        });
        QList<IRCMessage> live;
        b.engine.addMessageListener([&](const IRCMessage& m) {
            if (m.channel() == "#historia" && !m.isSystem())
                live << m;
        });
        b.engine.joinChannel("#historia");
        QVERIFY(QTest::qWaitFor([&] { return pages == 1; }, 5000));
        QStringList texts;
        for (const IRCMessage& m : page)
            texts << m.nick() + ": " + m.message();
        QCOMPARE(texts, (QStringList { "Hana: uno", "Hana: dos", "Hana: tres" }));
        QVERIFY(live.isEmpty()); // the page went to the history listeners only
        int kept = 0;
        // Exactly three in the channel's own store: the page was kept there, and kept once.
        for (const IRCMessage& m : b.engine.channel("#historia")->messages())
            kept += !m.isSystem();
        QCOMPARE(kept, 3);
    }

    void temporaryMessageDisappears()
    {
        Client a, b;
        a.start(*_ircd, "Tere");
        b.start(*_ircd, "Toni");
        QVERIFY(QTest::qWaitFor([&] { return a.registered && b.registered; }, 10'000));
        a.engine.joinChannel("#efimero");
        b.engine.joinChannel("#efimero");
        QVERIFY(QTest::qWaitFor([&] {
            return a.engine.conversations().isJoined("#efimero") && b.engine.conversations().isJoined("#efimero");
        },
                                5000));
        QVERIFY(a.engine.sendMessage("#efimero", "me voy en un minuto"));
        QVERIFY(QTest::qWaitFor([&] { return !b.privmsgTextsFrom("Tere", "#efimero").isEmpty(); }, 5000));
        const IRCChannel* ch = b.engine.channel("#efimero");
        // A copy, since the message is removed from the channel further down and its id is still
        // needed then.
        const IRCMessage received = ch->messages().last();
        QVERIFY(received.messageId()); // the server's msgid
        QVERIFY(b.engine.setMessageExpiration("#efimero", *received.messageId(), 60'000));
        QStringList shown;
        b.engine.addMessageListener([&](const IRCMessage& m) { shown << m.message(); });
        // One millisecond short of the 60'000 set above, so the message must still be there.
        b.tick(59'999);
        QVERIFY(b.engine.channel("#efimero")->indexOfMessageId(*received.messageId()) >= 0);
        // Brings the total to 70'000 ms. Wherever the 10 s checks fall, one of them lands in the
        // 10 s after expiry.
        b.tick(10'001); // the expiry check runs every 10 s
        QCOMPARE(b.engine.channel("#efimero")->indexOfMessageId(*received.messageId()), -1);
        QVERIFY(shown.contains("Mensaje temporal eliminado"));
    }

    void tlsIsRefusedWithoutTheTestCa()
    {
        // Changes a copy, so the fixture can still supply the full settings afterwards.
        DeploymentSettings plain = _ircd->deploymentSettings();
        QVERIFY(plain.set("tls/extra_ca_bundle", QString()));
        DeploymentSettings::setInstance(plain);
        ManualTimeSource clock;
        IRCSocketConnection connection(clock);
        std::optional<std::optional<AsyncError>> result;
        connection.connect(_ircd->host(), IRCService::kTlsPort, true, [&](std::optional<AsyncError> e) { result = e; });
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 5000);
        // Restored ahead of the checks below, because a failing check leaves the method at once
        // and later tests would inherit the reduced settings.
        DeploymentSettings::setInstance(_ircd->deploymentSettings());
        QVERIFY(result->has_value());
        QCOMPARE((*result)->kind, AsyncError::Kind::Tls);
        QVERIFY(!connection.isConnected());
        QString error;
        // Sending without a connection fails at once and fills in the error text.
        QVERIFY(!connection.send("PING :x", &error));
        QCOMPARE(error, QString("No conectado al servidor"));
    }
};

WL_TEST_GUILESS_MAIN(TstIrcServiceInspircd)
#include "tst_irc_service_inspircd.moc"
