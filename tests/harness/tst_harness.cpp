// The in-process test support: loopback addresses, the scripted IRC server
// (plain and TLS), the manual clock, the fake HTTP(S) server and what the
// second person's plain client makes of the lines it receives.

#include "fake_http_server.h"
#include "manual_time_source.h"
#include "raw_line_client.h"
#include "scripted_irc_server.h"
#include "test_ca.h"
#include "test_env.h"
#include "test_main.h"

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QTest>

#include <memory>
#include <vector>

using Mode = ScriptedIrcServer::Mode;

// Checks the test doubles themselves, so that a failure elsewhere can be blamed on the
// application. A slot ending in _data fills a table, and Qt Test runs the slot of the same name
// once per row. Each test builds its own servers, clocks and clients. The network tests listen
// first, then set rules, connect, send and wait, because the waits are what let socket events be
// handled. The clock tests move time by hand and so finish without real delays.
class TstHarness : public QObject {
    Q_OBJECT

private slots:
    void loopbackAddressesAreFreshAndLocal();

    void scriptedServerRecordsAndReplies_data();
    void scriptedServerRecordsAndReplies();
    void scriptedServerKeepsOneRecordPerConnection();
    void scriptedServerStallsAndCloses();

    void manualClockFiresInOrder_data();
    void manualClockFiresInOrder();
    void manualClockSingleShotFollowsItsContext();
    void manualClockJumpsWithoutFiring();

    void fakeHttpsServerAnswersATrustingClient();
    void fakeHttpServerRecordsRequests();

    void rawLineClientReadsWhatTheUserDid_data();
    void rawLineClientReadsWhatTheUserDid();
};

// Only starts the connection and returns at once, so callers follow it with waitForConnection. The
// server must already be listening, since its mode, host and port are read here. In TLS mode the
// test CA is handed over as the one accepted root, because connectTls verifies the peer.
static void connectTo(RawLineClient& client, const ScriptedIrcServer& server)
{
    if (server.mode() == Mode::Tls)
        client.connectTls(server.host(), server.port(), { TestCa::instance().caCertificate() });
    else
        client.connectPlain(server.host(), server.port());
}

void TstHarness::loopbackAddressesAreFreshAndLocal()
{
    QSet<QString> seen;
    // A last octet from 1 to 254 gives 254 addresses per block, so 600 distinct ones force the
    // generator across at least three blocks and through the rollover between them.
    for (int i = 0; i < 600; ++i) {
        const QHostAddress address = uniqueLoopbackAddress();
        QVERIFY(address.isLoopback());
        QVERIFY(address != QHostAddress(QStringLiteral("127.0.0.1")));
        const quint32 host = address.toIPv4Address() & 0xffu;
        QVERIFY2(host != 0 && host != 255, qPrintable(address.toString()));
        QVERIFY2(!seen.contains(address.toString()), qPrintable(address.toString()));
        seen.insert(address.toString());
    }
}

void TstHarness::scriptedServerRecordsAndReplies_data()
{
    // The column's name and type must match the QFETCH in the test, which looks the value up by
    // both.
    QTest::addColumn<Mode>("mode");
    QTest::newRow("plain") << Mode::Plain;
    QTest::newRow("tls") << Mode::Tls;
}

void TstHarness::scriptedServerRecordsAndReplies()
{
    QFETCH(Mode, mode);
    ScriptedIrcServer server;
    QVERIFY2(server.listen(mode), qPrintable(server.errorString()));
    QCOMPARE(server.port(), mode == Mode::Tls ? ScriptedIrcServer::kTlsPort : ScriptedIrcServer::kPlainPort);
    QVERIFY(server.address().isLoopback());

    // The welcome hangs on USER, the second line of a registration, so NICK alone gets no answer.
    // This form of the rule computes its reply lines in a function instead of taking a fixed list.
    server.onLine(QRegularExpression(QStringLiteral("^USER ")),
                  [](const QRegularExpressionMatch&) { return ScriptedIrcServer::welcomeLines(QStringLiteral("ana")); });
    // \1 stands for the first capture: "PING :12345" captures ":12345" and is answered with ":srv
    // PONG srv :12345".
    server.onLine(QRegularExpression(QStringLiteral("^PING (.*)$")), { QStringLiteral(":srv PONG srv \\1") });
    // The last argument delays the reply by 150 ms, which is measured further down against the
    // time the JOIN was recorded.
    server.onLine(QRegularExpression(QStringLiteral("^JOIN (#\\S+)$")),
                  { QStringLiteral(":ana!a@h JOIN \\1"), QStringLiteral(":srv 366 ana \\1 :End of /NAMES list.") }, 150);

    RawLineClient client;
    connectTo(client, server);
    QVERIFY(server.waitForConnection());
    // The flag is read without a further wait, so the TLS row passes only if the client's
    // handshake is over by the time waitForConnection returns.
    if (mode == Mode::Tls)
        QVERIFY(client.encrypted && client.sslErrors.isEmpty());
    // One line with a bare LF and non-ASCII text.
    client.socket.write("NICK ana\r\nUSER ana 0 * :Ana Ñandú\n");
    QVERIFY(client.waitFor(QStringLiteral("PREFIX=(qaohv)~&@%+")));
    QVERIFY(client.received(QStringLiteral(" 376 ana ")));
    QVERIFY(client.received(QStringLiteral("CHANTYPES=#")));

    // Both forms of a line are kept: text has the line ending removed, while raw holds the exact
    // bytes, so the CRLF of the first line and the bare LF of the second can be told apart.
    const QList<ScriptedIrcServer::Line> lines = server.lines();
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].text, QStringLiteral("NICK ana"));
    QCOMPARE(lines[0].raw, QByteArray("NICK ana\r\n"));
    QCOMPARE(lines[1].text, QStringLiteral("USER ana 0 * :Ana Ñandú"));
    // The literal is split after \x91 because a hex escape swallows all hex digits that follow,
    // and the "a" of "and" is one. The bytes \xc3\x91 and \xc3\xba are the UTF-8 forms of Ñ and ú.
    QCOMPARE(lines[1].raw, QByteArray("USER ana 0 * :Ana \xc3\x91"
                                      "and\xc3\xba\n"));
    QVERIFY(lines[0].atMs >= 0 && lines[1].atMs >= lines[0].atMs && lines[1].atMs <= server.elapsedMs());

    client.send(QStringLiteral("PING :12345"));
    QVERIFY(client.waitFor(QStringLiteral(":srv PONG srv :12345")));

    // A delayed reply is not sent before its delay.
    client.send(QStringLiteral("JOIN #canal"));
    // The recorded line supplies the moment from which the delay counts. It is tested before use
    // because a time-out yields nothing to dereference.
    const auto join = server.waitForLine(QRegularExpression(QStringLiteral("^JOIN ")));
    QVERIFY(join);
    QVERIFY(client.waitFor(QStringLiteral(" 366 ana #canal ")));
    // The bound of 140 leaves 10 ms of tolerance below the 150 ms delay. There is no tight upper
    // bound, so a slow machine does not fail here; just waitFor's 5 seconds limit it.
    QVERIFY2(server.elapsedMs() - join->atMs >= 140, qPrintable(QString::number(server.elapsedMs() - join->atMs)));
    // Needs no wait of its own: the JOIN stands before the 366 in the same reply, and the 366 has
    // already arrived.
    QVERIFY(client.received(QStringLiteral(":ana!a@h JOIN #canal")));

    // Lines the test sends arrive as sent, CRLF added.
    server.send(QStringList { QStringLiteral(":srv NOTICE ana :uno"), QStringLiteral(":srv NOTICE ana :dos") });
    QVERIFY(client.waitFor(QStringLiteral(":srv NOTICE ana :dos")));
    // Waiting for the second notice is enough, since a stream keeps order. The first must then be
    // the last line but one, with nothing in between.
    QCOMPARE(client.lines.at(client.lines.size() - 2), QStringLiteral(":srv NOTICE ana :uno"));
}

void TstHarness::scriptedServerKeepsOneRecordPerConnection()
{
    ScriptedIrcServer server;
    // The third argument replaces the mode's usual port, as the next check confirms.
    QVERIFY2(server.listen(Mode::Plain, {}, 2002), qPrintable(server.errorString()));
    QCOMPARE(server.port(), quint16(2002));
    // A rule that answers one match and then retires. Its returned number is not needed here,
    // hence Q_UNUSED.
    const int once = server.onceOnLine(QRegularExpression(QStringLiteral("^NICK (\\S+)")), { QStringLiteral(":srv NOTICE \\1 :primera vez") });
    Q_UNUSED(once);

    auto first = std::make_unique<RawLineClient>();
    connectTo(*first, server);
    QVERIFY(server.waitForConnection(1));
    first->send(QStringLiteral("NICK uno"));
    QVERIFY(first->waitFor(QStringLiteral(":srv NOTICE uno :primera vez")));
    server.closeConnection();
    // Takes a connection's index, counted from 0, whereas waitForConnection takes a number of
    // connections, counted from 1.
    QVERIFY(server.waitForDisconnected(0));
    // The client's socket learns of the close through its own events, so its state needs a
    // separate wait.
    QVERIFY(QTest::qWaitFor([&] { return first->socket.state() == QAbstractSocket::UnconnectedState; }));

    // A reconnect gets its own record; the once-rule is spent.
    RawLineClient second;
    connectTo(second, server);
    // Closed connections count as well: the first is already gone, yet the reconnect makes two.
    QVERIFY(server.waitForConnection(2));
    QVERIFY(server.isConnected());
    QVERIFY(!server.isConnected(0));
    second.send(QStringLiteral("NICK dos"));
    second.send(QStringLiteral("QUIT :adiós"));
    // QUIT was sent last, so once it is recorded the NICK before it is too, and the lists below
    // are complete.
    QVERIFY(server.waitForLine([](const QString& t) { return t.startsWith(QLatin1String("QUIT")); }));
    QCOMPARE(server.texts(0), QStringList { QStringLiteral("NICK uno") });
    // The extra parentheses keep the preprocessor from splitting the braced list at its comma into
    // separate macro arguments. The single-element list above has no comma and does without.
    QCOMPARE(server.texts(1), (QStringList { QStringLiteral("NICK dos"), QStringLiteral("QUIT :adiós") }));
    // An absence can't be waited for, so a wrongly repeated reply is given 50 ms to show up before
    // the check.
    QTest::qWait(50);
    QVERIFY(!second.received(QStringLiteral("primera vez")));
    // Searching from an index skips earlier lines.
    QVERIFY(!server.waitForLine(QRegularExpression(QStringLiteral("^NICK")), 50, 1, 1));

    // The client going away is recorded too.
    second.socket.disconnectFromHost();
    QVERIFY(server.waitForDisconnected(1));
    QVERIFY(server.connection(1).closedAtMs >= server.connection(1).openedAtMs);
}

void TstHarness::scriptedServerStallsAndCloses()
{
    ScriptedIrcServer server;
    QVERIFY(server.listen(Mode::Tls));
    server.onLine(QRegularExpression(QStringLiteral("^PING (.*)$")), { QStringLiteral("PONG \\1") });
    RawLineClient client;
    connectTo(client, server);
    QVERIFY(server.waitForConnection());

    // Set after the connection is up, so that the TLS handshake is not held back, just the lines
    // sent afterwards.
    server.setStalled(true);
    client.send(QStringLiteral("PING :a"));
    client.send(QStringLiteral("PING :b"));
    // Runs the event loop long enough for both lines to cross the loopback; without it the two
    // checks below would pass even if stalling did nothing.
    QTest::qWait(100);
    QVERIFY(server.lines().isEmpty());
    QVERIFY(!client.received(QStringLiteral("PONG")));

    server.setStalled(false);
    // The client sends nothing more: the lines held back during the stall must now be read,
    // recorded in order and answered.
    QVERIFY(server.waitForLineCount(2));
    QVERIFY(client.waitFor(QStringLiteral("PONG :b")));
    QCOMPARE(server.texts(), (QStringList { QStringLiteral("PING :a"), QStringLiteral("PING :b") }));

    // Closing straight after sending must not lose the line, so the client is later expected to
    // have both the ERROR text and a closed socket.
    server.send(QStringLiteral("ERROR :Closing link"));
    server.closeConnection();
    QVERIFY(QTest::qWaitFor([&] { return client.socket.state() == QAbstractSocket::UnconnectedState; }, 5000));
    QVERIFY(client.received(QStringLiteral("ERROR :Closing link")));
    QVERIFY(!server.isConnected());
}

// Each timer: "name interval once|repeat [start] [action...]". Actions run
// when it fires: "stop:x" stops x, "start:x:ms" (re)starts x. Without
// "start" a timer is created but not armed.
void TstHarness::manualClockFiresInOrder_data()
{
    QTest::addColumn<QStringList>("timers");
    // Each entry becomes one call to advance, so a row can split the same span into several steps.
    QTest::addColumn<QList<qint64>>("advances");
    QTest::addColumn<QStringList>("expected"); // "name@ms", ms since the clock's start

    QTest::newRow("by due time, ties in arming order")
        << QStringList { "a 100 once start", "b 50 once start", "c 100 once start" } << QList<qint64> { 200 }
        << QStringList { "b@50", "a@100", "c@100" };
    QTest::newRow("not before due")
        << QStringList { "a 100 once start" } << QList<qint64> { 99 } << QStringList {};
    // One advance of 100 fires three times, and the callback must see the clock at 30, 60 and 90,
    // not at 100. The next due time, 120, lies beyond the end.
    QTest::newRow("repeating re-armed from its due time")
        << QStringList { "r 30 repeat start" } << QList<qint64> { 100 } << QStringList { "r@30", "r@60", "r@90" };
    // The steps end at 20, 40, 90 and 95. The second step fires 30, the third fires 60 and also
    // 90, since a timer due exactly at the end of a step counts, and the last fires nothing.
    QTest::newRow("split advances give the same times")
        << QStringList { "r 30 repeat start" } << QList<qint64> { 20, 20, 50, 5 } << QStringList { "r@30", "r@60", "r@90" };
    QTest::newRow("repeating and one-shot interleave")
        << QStringList { "r 40 repeat start", "s 50 once start" } << QList<qint64> { 100 }
        << QStringList { "r@40", "s@50", "r@80" };
    QTest::newRow("stopped in a callback before its turn")
        << QStringList { "a 10 once start stop:b", "b 20 once start" } << QList<qint64> { 100 } << QStringList { "a@10" };
    // Both are due at 10, but a was armed first and stops b. The clock must therefore recheck what
    // is still armed after each callback instead of working through a list made beforehand.
    QTest::newRow("stopped at the same instant, later in order")
        << QStringList { "a 10 once start stop:b", "b 10 once start" } << QList<qint64> { 100 } << QStringList { "a@10" };
    QTest::newRow("repeating stops itself")
        << QStringList { "r 10 repeat start stop:r" } << QList<qint64> { 100 } << QStringList { "r@10" };
    // At 10 the callback starts b with 15, giving 25. Counting from the end of the advance would
    // give 115. The 0 in b's entry is unused because b is not armed by the table.
    QTest::newRow("started in a callback counts from then")
        << QStringList { "a 10 once start start:b:15", "b 0 once" } << QList<qint64> { 100 } << QStringList { "a@10", "b@25" };
    // Restarting replaces the old deadline: at 50, a moves from 100 to 150, and no firing at 100
    // remains.
    QTest::newRow("restart in a callback pushes the deadline")
        << QStringList { "a 100 once start", "b 50 once start start:a:100" } << QList<qint64> { 200 }
        << QStringList { "b@50", "a@150" };
    // The new timer is due at 10, which is also where the advance ends, so it must run before
    // advance returns.
    QTest::newRow("zero delay in a callback fires within the same advance")
        << QStringList { "a 10 once start start:b:0", "b 0 once" } << QList<qint64> { 10 } << QStringList { "a@10", "b@10" };
    // After firing, such a timer is due again at the same instant, so without a limit the advance
    // would never end. It fires where each advance begins: at 0, then at 5.
    QTest::newRow("zero-interval repeat fires once per advance")
        << QStringList { "z 0 repeat start" } << QList<qint64> { 5, 5 } << QStringList { "z@0", "z@5" };
}

void TstHarness::manualClockFiresInOrder()
{
    QFETCH(QStringList, timers);
    QFETCH(QList<qint64>, advances);
    QFETCH(QStringList, expected);

    // A start other than zero shows that times are relative to it; the callback subtracts it
    // before writing "name@ms".
    const qint64 start = 1'000'000;
    ManualTimeSource clock(start);
    QStringList fired;
    // Callbacks look timers up here when they fire, not when they are created, so an entry can
    // name a timer listed after it. An unknown name makes at() throw.
    std::map<QString, std::unique_ptr<Timer>> byName;
    for (const QString& entry : timers) {
        const QStringList parts = entry.split(QLatin1Char(' '));
        const QString name = parts[0];
        auto timer = clock.createTimer();
        timer->setSingleShot(parts[2] == QLatin1String("once"));
        // For an armed timer this list still begins with the bare "start". The callback skips it,
        // because splitting it at the colon gives one part and a start action needs three.
        const QStringList actions = parts.mid(3);
        // The name and actions are copied since they are locals of this loop pass, while the
        // callback runs later, during advance. What is captured by reference outlives those calls.
        timer->setCallback([&, name, actions] {
            fired << QStringLiteral("%1@%2").arg(name).arg(clock.nowMs() - start);
            for (const QString& action : actions) {
                const QStringList a = action.split(QLatin1Char(':'));
                if (a[0] == QLatin1String("stop"))
                    byName.at(a[1])->stop();
                else if (a[0] == QLatin1String("start") && a.size() == 3)
                    byName.at(a[1])->start(a[2].toLongLong());
            }
        });
        // value() yields an empty string for an entry with three parts, such as "b 0 once", where
        // an index would be out of range. Arming in table order is what settles ties.
        if (parts.value(3) == QLatin1String("start"))
            timer->start(parts[1].toLongLong());
        byName[name] = std::move(timer);
    }
    qint64 total = 0;
    for (qint64 step : advances) {
        clock.advance(step);
        total += step;
    }
    QCOMPARE(fired, expected);
    // The clock must reach the full sum of the steps, even when the last timer fired earlier.
    QCOMPARE(clock.nowMs(), start + total);
    QCOMPARE(clock.elapsedMs(), total);
}

void TstHarness::manualClockSingleShotFollowsItsContext()
{
    ManualTimeSource clock;
    QStringList fired;
    auto context = std::make_unique<QObject>();
    clock.singleShot(75'000, context.get(), [&] { fired << QStringLiteral("gone"); });
    clock.singleShot(75'000, nullptr, [&] { fired << QStringLiteral("free"); });
    QObject kept;
    // Added last but due 1 ms before the others, so it has to come first in the firing order and
    // set msUntilNext.
    clock.singleShot(74'999, &kept, [&] { fired << QStringLiteral("kept"); });
    QCOMPARE(clock.pendingCount(), 3);
    QCOMPARE(clock.msUntilNext(), 74'999);

    // Destroying the context must drop its call at once: the count falls from 3 to 2 before any
    // time passes.
    context.reset();
    QCOMPARE(clock.pendingCount(), 2);
    // Stops 1 ms short of the earliest deadline. The next step of 10 ends at 75,008 and passes
    // both 74,999 and 75,000.
    clock.advance(74'998);
    QVERIFY(fired.isEmpty());
    clock.advance(10);
    QCOMPARE(fired, (QStringList { QStringLiteral("kept"), QStringLiteral("free") }));
    QCOMPARE(clock.pendingCount(), 0);
    QCOMPARE(clock.msUntilNext(), -1);

    // A timer that outlives its source does nothing, and is harmless.
    std::unique_ptr<Timer> orphan;
    {
        ManualTimeSource shortLived;
        orphan = shortLived.createTimer();
        orphan->setCallback([&] { fired << QStringLiteral("orphan"); });
        orphan->start(10);
    }
    // The block has destroyed the clock while the timer was still armed, so these calls run with
    // no clock behind them. The list must stay at the two entries from before.
    orphan->stop();
    orphan->start(5);
    QCOMPARE(fired.size(), 2);
}

void TstHarness::manualClockJumpsWithoutFiring()
{
    ManualTimeSource clock(5'000);
    int fired = 0;
    auto timer = clock.createTimer();
    timer->setSingleShot(true);
    timer->setCallback([&] { ++fired; });
    timer->start(1'000);

    clock.setNowMs(100'000); // a wall-clock jump moves no timer, nor the monotonic clock
    QCOMPARE(clock.nowMs(), 100'000);
    QCOMPARE(clock.monotonicMs(), 0);
    // The timer would be due at a wall time of 6,000, far below the 100,000 now set. That nothing
    // fires proves deadlines follow the monotonic clock.
    clock.fireDue();
    QCOMPARE(fired, 0);
    QVERIFY(timer->isActive());
    // Advancing moves both clocks by the same amount: wall time from 100,000 to 101,000, monotonic
    // time from 0 to the deadline at 1,000.
    clock.advance(1'000);
    QCOMPARE(fired, 1);
    QCOMPARE(clock.nowMs(), 101'000);
    QCOMPARE(clock.monotonicMs(), 1'000);
    QVERIFY(!timer->isActive());
}

void TstHarness::fakeHttpsServerAnswersATrustingClient()
{
    FakeHttpServer http;
    QVERIFY2(http.listen(FakeHttpServer::Mode::Https), qPrintable(http.errorString()));
    QVERIFY(http.baseUrl().startsWith(QLatin1String("https://127.")));
    // Routes are given without a query; the request below adds one and must still match.
    http.route("GET", QStringLiteral("/api/canales"), FakeHttpServer::Response::json(R"([{"nombre":"#ayuda"}])"));

    QNetworkAccessManager nam;
    QNetworkRequest request(http.url(QStringLiteral("/api/canales?pagina=2&q=a%20b")));
    request.setSslConfiguration(TestCa::instance().clientConfiguration());
    request.setRawHeader("X-Prueba", "sí");
    std::unique_ptr<QNetworkReply> reply(nam.get(request));
    QVERIFY(QTest::qWaitFor([&] { return reply->isFinished(); }, 5000));
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    QCOMPARE(reply->header(QNetworkRequest::ContentTypeHeader).toString(), QStringLiteral("application/json"));
    QCOMPARE(reply->readAll(), QByteArray(R"([{"nombre":"#ayuda"}])"));

    QCOMPARE(http.requests().size(), 1);
    const FakeHttpServer::Request got = http.requests().first();
    QCOMPARE(got.method, QByteArray("GET"));
    QCOMPARE(got.path, QStringLiteral("/api/canales"));
    QCOMPARE(got.query.queryItemValue(QStringLiteral("pagina")), QStringLiteral("2"));
    // FullyDecoded turns the "%20" of the sent URL back into a space.
    QCOMPARE(got.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), QStringLiteral("a b"));
    // Looked up in lower case although set as "X-Prueba", because HTTP header names ignore case.
    QCOMPARE(got.header("x-prueba"), QByteArray("sí"));

    // Without the test CA the same request fails verification (a fresh
    // manager: the first one would reuse its verified connection).
    QNetworkAccessManager plainNam;
    std::unique_ptr<QNetworkReply> refused(plainNam.get(QNetworkRequest(http.url(QStringLiteral("/api/canales")))));
    QVERIFY(QTest::qWaitFor([&] { return refused->isFinished(); }, 5000));
    QCOMPARE(refused->error(), QNetworkReply::SslHandshakeFailedError);
    // The count is still 1: the handshake failed, so no second request got as far as being
    // recorded.
    QCOMPARE(http.requests().size(), 1);
}

void TstHarness::fakeHttpServerRecordsRequests()
{
    FakeHttpServer http;
    QVERIFY(http.listen(FakeHttpServer::Mode::Http));
    // Answers with the number of parts it parsed, so the "2" in the reply shows that the body was
    // complete when the handler ran.
    http.route("POST", QStringLiteral("/subir"), [](const FakeHttpServer::Request& r) {
        const auto parts = r.multipart();
        return FakeHttpServer::Response::text(QByteArray::number(parts.size()), 201);
    });
    FakeHttpServer::Response slow = FakeHttpServer::Response::text("tarde");
    slow.delayMs = 120;
    http.route("GET", QStringLiteral("/lento"), slow);

    QNetworkAccessManager nam;
    // The upload reads from this object while it is sent, so it must live as long as the reply. It
    // is created without a parent and given to the reply below, which then deletes it.
    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart field;
    field.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"nick\""));
    field.setBody("ana");
    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"fichero\"; filename=\"a.png\""));
    file.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("image/png"));
    // The 12 bytes include line breaks and "--", which a careless parser could take for a
    // boundary. The length is passed explicitly, and the same bytes are expected back at the end.
    file.setBody(QByteArray("\x89PNG\r\n\x1a\n--\r\n", 12));
    multipart->append(field);
    multipart->append(file);
    std::unique_ptr<QNetworkReply> post(nam.post(QNetworkRequest(http.url(QStringLiteral("/subir"))), multipart));
    multipart->setParent(post.get());
    // No route matches this path, so 404 is expected, but the request is still recorded and counts
    // towards the three below.
    std::unique_ptr<QNetworkReply> missing(nam.get(QNetworkRequest(http.url(QStringLiteral("/nada")))));
    std::unique_ptr<QNetworkReply> late(nam.get(QNetworkRequest(http.url(QStringLiteral("/lento")))));
    QVERIFY(QTest::qWaitFor([&] { return post->isFinished() && missing->isFinished() && late->isFinished(); }, 5000));

    QCOMPARE(post->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
    QCOMPARE(post->readAll(), QByteArray("2"));
    QCOMPARE(missing->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
    QCOMPARE(late->readAll(), QByteArray("tarde"));

    QCOMPARE(http.requests().size(), 3);
    FakeHttpServer::Request upload;
    // Three requests were under way together, so the upload is found by its path and not by its
    // position. If it were absent, the empty method would fail the next check.
    for (const auto& r : http.requests())
        if (r.path == QLatin1String("/subir"))
            upload = r;
    QCOMPARE(upload.method, QByteArray("POST"));
    const auto parts = upload.multipart();
    QCOMPARE(parts.size(), 2);
    QCOMPARE(parts[0].name, QStringLiteral("nick"));
    QCOMPARE(parts[0].data, QByteArray("ana"));
    QCOMPARE(parts[1].name, QStringLiteral("fichero"));
    QCOMPARE(parts[1].fileName, QStringLiteral("a.png"));
    QCOMPARE(parts[1].contentType, QByteArray("image/png"));
    QCOMPARE(parts[1].data, QByteArray("\x89PNG\r\n\x1a\n--\r\n", 12));
}

void TstHarness::rawLineClientReadsWhatTheUserDid_data()
{
    QTest::addColumn<QString>("line");
    // Picks the waiter to run. The "text" column matters for "privmsg" rows alone and stays empty
    // in the others.
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("nick");
    QTest::addColumn<QString>("where"); // channel, target or quit reason
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("seen");

    const QString member = QStringLiteral("member");
    const QString quit = QStringLiteral("quit");
    const QString privmsg = QStringLiteral("privmsg");
    const QString nick = QStringLiteral("Vereda");
    const QString chan = QStringLiteral("#orbelnet");
    // Here the channel is the trailing parameter, so the third word is ":#orbelnet" and fails to
    // match; the comparison with trailing() finds it.
    QTest::newRow("join") << ":Vereda!v@h JOIN :#orbelnet" << member << nick << chan << QString() << true;
    // The opposite case: trailing() gives "Real", so the channel must be found as the third word,
    // ignoring case.
    QTest::newRow("extended join, other case") << ":vereda!v@h JOIN #Orbelnet cuenta :Real" << member << nick << chan << QString() << true;
    QTest::newRow("join of a longer nick") << ":Veredas!v@h JOIN :#orbelnet" << member << nick << chan << QString() << false;
    QTest::newRow("join of another channel") << ":Vereda!v@h JOIN :#otra" << member << nick << chan << QString() << false;
    // The rank sign is stripped before comparing, so "+Vereda" becomes "Vereda".
    QTest::newRow("names with ranks") << ":srv 353 Brezo = #orbelnet :@Brezo +Vereda" << member << nick << chan << QString() << true;
    // Each entry is cut at "!", so "Vereda!v@h" compares as "Vereda".
    QTest::newRow("names with hosts") << ":srv 353 Brezo = #orbelnet :Brezo Vereda!v@h" << member << nick << chan << QString() << true;
    QTest::newRow("names of another channel") << ":srv 353 Brezo = #otra :Vereda" << member << nick << chan << QString() << false;
    QTest::newRow("names with a longer nick") << ":srv 353 Brezo = #orbelnet :Veredas" << member << nick << chan << QString() << false;
    // The reason is "Quit: Goodbye" and is matched by its end, which lets the server's prefix
    // through.
    QTest::newRow("quit with the server's prefix") << ":Vereda!v@h QUIT :Quit: Goodbye" << quit << nick << "Goodbye" << QString() << true;
    QTest::newRow("quit for another reason") << ":Vereda!v@h QUIT :Ping timeout: 120 seconds" << quit << nick << "Goodbye" << QString() << false;
    QTest::newRow("someone else quits") << ":Brezo!b@h QUIT :Quit: Goodbye" << quit << nick << "Goodbye" << QString() << false;
    // The text itself contains " :". trailing() cuts at the first one, so the smiley stays part of
    // the text.
    QTest::newRow("said in the channel") << ":Vereda!v@h PRIVMSG #orbelnet :hola :) qué tal" << privmsg << nick << chan << "hola :) qué tal" << true;
    QTest::newRow("said elsewhere") << ":Vereda!v@h PRIVMSG #otra :hola" << privmsg << nick << chan << "hola" << false;
    // The text is compared whole, so a message that merely begins with "hola" does not count.
    QTest::newRow("said something else") << ":Vereda!v@h PRIVMSG #orbelnet :hola a todos" << privmsg << nick << chan << "hola" << false;
    QTest::newRow("a notice is not a line said") << ":Vereda!v@h NOTICE #orbelnet :hola" << privmsg << nick << chan << "hola" << false;
}

void TstHarness::rawLineClientReadsWhatTheUserDid()
{
    QFETCH(QString, line);
    QFETCH(QString, check);
    QFETCH(QString, nick);
    QFETCH(QString, where);
    QFETCH(QString, text);
    QFETCH(bool, seen);

    RawLineClient client;
    // The lines are put in directly, so no socket is needed. The leading server notice makes the
    // search go past index 0, and its source has no nick.
    client.lines = { QStringLiteral(":srv NOTICE * :*** Looking up your hostname..."), line };
    bool found = false;
    // With a time-out of 0 the condition is still tested once, so matches are found and rows
    // expecting none don't wait.
    if (check == QLatin1String("member"))
        found = client.waitForMember(where, nick, 0);
    else if (check == QLatin1String("quit"))
        found = client.waitForQuit(nick, where, 0);
    else
        found = client.waitForPrivmsg(nick, where, text, 0);
    QCOMPARE(found, seen);
    // Only lines at or after `from` count.
    QVERIFY(!(check == QLatin1String("member") ? client.waitForMember(where, nick, 0, client.mark())
                                               : client.waitForQuit(nick, where, 0, client.mark())));
}

// The class with Q_OBJECT is defined in a .cpp file, so its generated moc code has to be included
// after it, as below.
WL_TEST_GUILESS_MAIN(TstHarness)
#include "tst_harness.moc"
