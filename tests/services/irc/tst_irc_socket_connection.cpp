// The socket connection against a plain loopback peer: a flood of lines
// arrives whole and in order while the event loop keeps turning, lines
// waiting when the peer ends the stream are handed over before the end,
// and a listener may drop the connection in the middle of a flood. Against
// the scripted server (plain and TLS): a flood or a line without an end
// costs a bounded amount of memory.

#include "config/deployment_settings.h"
#include "manual_time_source.h"
#include "scripted_irc_server.h"
#include "services/irc/irc_connection_factory.h"
#include "services/irc/irc_socket_connection.h"
#include "test_ca.h"
#include "test_env.h"
#include "test_main.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

QByteArray numberedLines(int count, int from = 0)
{
    QByteArray out;
    out.reserve(count * 24);
    for (int i = from; i < from + count; ++i)
        out += ":p PRIVMSG #sala :" + QByteArray::number(i) + "\r\n";
    return out;
}

QString numberedLine(int i) { return ":p PRIVMSG #sala :" + QString::number(i); }

// The first line that is not the i-th numbered line, or -1.
int firstOutOfOrder(const QStringList& lines)
{
    for (int i = 0; i < lines.size(); ++i)
        if (lines.at(i) != numberedLine(i))
            return i;
    return -1;
}

// Spends about `us` microseconds: a listener that does real work per line.
void busy(qint64 us)
{
    QElapsedTimer t;
    t.start();
    while (t.nsecsElapsed() < us * 1000) { }
}

// A connection to a loopback peer, with what its subscriber heard.
struct Link {
    ManualTimeSource clock;
    QTcpServer server;
    std::unique_ptr<IRCSocketConnection> connection = std::make_unique<IRCSocketConnection>(clock);
    QTcpSocket* peer = nullptr;
    QStringList lines;
    int linesAtDone = -1;
    int dones = 0;
    QStringList errors;
    std::function<void(const QString&)> onLine;

    bool open()
    {
        if (!server.listen(QHostAddress::LocalHost))
            return false;
        if (!connectTo(QStringLiteral("127.0.0.1"), server.serverPort(), false)
            || !QTest::qWaitFor([&] { return server.hasPendingConnections(); }, 5000))
            return false;
        peer = server.nextPendingConnection();
        return true;
    }

    // Connects to the scripted server, plain or over TLS trusting the test CA.
    bool open(ScriptedIrcServer& scripted, ScriptedIrcServer::Mode mode)
    {
        if (!scripted.listen(mode))
            return false;
        DeploymentSettings::setInstance(loopbackDeploymentSettings(scripted.address(), TestCa::instance().caCertPath()));
        return connectTo(scripted.host(), scripted.port(), mode == ScriptedIrcServer::Mode::Tls)
            && scripted.waitForConnection();
    }

    bool connectTo(const QString& host, quint16 port, bool tls)
    {
        std::optional<std::optional<AsyncError>> result;
        connection->connect(host, port, tls, [&](std::optional<AsyncError> e) { result = e; });
        if (!QTest::qWaitFor([&] { return result.has_value(); }, 5000) || result->has_value())
            return false;
        connection->subscribe({
            .onLine =
                [this](const QString& l) {
                    lines << l;
                    if (onLine)
                        onLine(l);
                },
            .onError = [this](const AsyncError& e) { errors << e.message; },
            .onDone =
                [this] {
                    ++dones;
                    linesAtDone = int(lines.size());
                },
        });
        return true;
    }
};

} // namespace

class TstIrcSocketConnection : public QObject {
    Q_OBJECT

private slots:
    // A burst far bigger than one read arrives complete and in order, and
    // the event loop turns before its last line is handed over.
    void bigBurstArrivesWholeAndTheLoopTurns()
    {
        constexpr int kLines = 200'000;
        Link link;
        QVERIFY(link.open());
        int linesWhenTheLoopTurned = -1;
        link.onLine = [&](const QString&) {
            if (link.lines.size() == 1)
                QTimer::singleShot(0, &link.server, [&] { linesWhenTheLoopTurned = int(link.lines.size()); });
        };
        link.peer->write(numberedLines(kLines));
        QTRY_COMPARE_WITH_TIMEOUT(link.lines.size(), kLines, 60'000);
        QCOMPARE(firstOutOfOrder(link.lines), -1);
        QVERIFY(linesWhenTheLoopTurned >= 1);
        QVERIFY2(linesWhenTheLoopTurned < kLines, qPrintable(QString::number(linesWhenTheLoopTurned)));
        QVERIFY(link.errors.isEmpty());
        QCOMPARE(link.dones, 0);
        QVERIFY(link.connection->isConnected());
    }

    // However much was read at once, a listener that takes its time hands
    // the loop back every few milliseconds: the window draws and hears its
    // input during a flood.
    void aSlowListenerStillLetsTheLoopTurn()
    {
        constexpr int kLines = 4000;
        constexpr qint64 kPerLineUs = 100;
        Link link;
        QVERIFY(link.open());
        int turns = 0;
        QTimer turn;
        turn.setInterval(0);
        connect(&turn, &QTimer::timeout, &turn, [&] { ++turns; });
        turn.start();
        int lastTurn = -1;
        int run = 0;
        int longestRun = 0;
        link.onLine = [&](const QString&) {
            busy(kPerLineUs);
            if (turns != lastTurn) {
                lastTurn = turns;
                run = 0;
            }
            longestRun = std::max(longestRun, ++run);
        };
        // All of it waits in the kernel before the connection reads any.
        link.peer->write(numberedLines(kLines));
        QVERIFY(link.peer->flush());
        QTRY_COMPARE_WITH_TIMEOUT(link.lines.size(), kLines, 60'000);
        QCOMPARE(firstOutOfOrder(link.lines), -1);
        // One slice holds kReadSliceMs of lines, give or take a clock check;
        // a whole read would be thousands.
        const int slice = int(IRCSocketConnection::kReadSliceMs * 1000 / kPerLineUs);
        QVERIFY2(longestRun <= slice * 4, qPrintable(QStringLiteral("%1 lines in one turn").arg(longestRun)));
    }

    // The peer writes and closes: every complete line, however many still
    // wait for their turn, arrives before the end is told; a line cut off by
    // the end does not.
    void linesBeforeTheEndArriveBeforeIt_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<qint64>("perLineUs");
        QTest::addColumn<bool>("halfLine");

        QTest::newRow("a few lines") << 3 << qint64(0) << false;
        QTest::newRow("a few lines and half of one") << 3 << qint64(0) << true;
        QTest::newRow("a big burst") << 200'000 << qint64(0) << false;
        QTest::newRow("a big burst and half a line") << 200'000 << qint64(0) << true;
        QTest::newRow("a slow listener") << 3000 << qint64(100) << true;
    }
    void linesBeforeTheEndArriveBeforeIt()
    {
        QFETCH(int, count);
        QFETCH(qint64, perLineUs);
        QFETCH(bool, halfLine);

        Link link;
        QVERIFY(link.open());
        if (perLineUs > 0)
            link.onLine = [&](const QString&) { busy(perLineUs); };
        link.peer->write(numberedLines(count) + (halfLine ? QByteArray(":p PRIVMSG #sala :cortada") : QByteArray()));
        link.peer->disconnectFromHost(); // after what was written
        QTRY_COMPARE_WITH_TIMEOUT(link.dones, 1, 60'000);
        QCOMPARE(link.linesAtDone, count);
        QCOMPARE(firstOutOfOrder(link.lines), -1);
        QVERIFY(link.errors.isEmpty());
        QVERIFY(!link.connection->isConnected());
        QTest::qWait(50); // nothing comes after the end
        QCOMPARE(link.lines.size(), count);
        QCOMPARE(link.dones, 1);
    }

    // A listener that drops the connection while handling a line of a flood
    // hears nothing more, and nothing breaks.
    void listenerDropsTheConnectionMidFlood_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("atLine");

        QTest::newRow("disconnect, first line") << "disconnect" << 1;
        QTest::newRow("disconnect, deep in the flood") << "disconnect" << 150'000;
        QTest::newRow("unsubscribe and disconnect") << "unsubscribe" << 150'000;
        QTest::newRow("connection released as the engine does") << "release" << 150'000;
    }
    void listenerDropsTheConnectionMidFlood()
    {
        QFETCH(QString, how);
        QFETCH(int, atLine);

        constexpr int kLines = 200'000;
        Link link;
        QVERIFY(link.open());
        QPointer<IRCSocketConnection> watched(link.connection.get());
        link.onLine = [&](const QString&) {
            if (link.lines.size() != atLine)
                return;
            if (how == "disconnect") {
                link.connection->disconnect();
            } else if (how == "unsubscribe") {
                link.connection->unsubscribe();
                link.connection->disconnect();
            } else {
                // The engine lets go of a connection through this deleter.
                IRCConnectionPtr released(link.connection.release());
            }
        };
        link.peer->write(numberedLines(kLines));
        link.peer->disconnectFromHost();
        QTRY_COMPARE_WITH_TIMEOUT(link.lines.size(), atLine, 60'000);
        // The peer's end would have been told by now, and more lines.
        QTRY_COMPARE_WITH_TIMEOUT(link.peer->state(), QAbstractSocket::UnconnectedState, 10'000);
        QTest::qWait(100);
        QCOMPARE(link.lines.size(), atLine);
        QCOMPARE(firstOutOfOrder(link.lines), -1);
        QCOMPARE(link.dones, 0);
        QVERIFY(link.errors.isEmpty());
        if (how == "release")
            QTRY_VERIFY(watched.isNull());
        else
            QVERIFY(!link.connection->isConnected());
    }

    // A flood far faster than the listener takes it arrives whole and in
    // order, yet the connection never holds more than a few reads of it:
    // the rest waits in the kernel. The loop turns between slices.
    void floodHoldsBoundedBytes_data()
    {
        QTest::addColumn<ScriptedIrcServer::Mode>("mode");
        QTest::addColumn<int>("count");

        QTest::newRow("plain") << ScriptedIrcServer::Mode::Plain << 300'000;
        QTest::newRow("tls") << ScriptedIrcServer::Mode::Tls << 100'000;
    }
    void floodHoldsBoundedBytes()
    {
        QFETCH(ScriptedIrcServer::Mode, mode);
        QFETCH(int, count);

        ScriptedIrcServer server;
        Link link;
        QVERIFY(link.open(server, mode));
        qint64 peakBuffered = 0;
        int turns = 0;
        int lastTurn = -1;
        int run = 0;
        int longestRun = 0;
        QTimer turn;
        turn.setInterval(0);
        connect(&turn, &QTimer::timeout, &turn, [&] {
            ++turns;
            peakBuffered = std::max(peakBuffered, link.connection->bufferedBytes());
        });
        link.onLine = [&](const QString&) {
            peakBuffered = std::max(peakBuffered, link.connection->bufferedBytes());
            if (turns != lastTurn) {
                lastTurn = turns;
                run = 0;
            }
            longestRun = std::max(longestRun, ++run);
        };
        turn.start();
        server.sendRaw(numberedLines(count));
        QTRY_COMPARE_WITH_TIMEOUT(link.lines.size(), count, 50'000);
        QCOMPARE(firstOutOfOrder(link.lines), -1);
        QVERIFY(link.errors.isEmpty());
        QVERIFY(link.connection->isConnected());
        // A socket read, a line waiting for its end and a TLS record or two.
        constexpr qint64 kBound = 4 * IRCSocketConnection::kReadChunkBytes;
        peakBuffered = std::max(peakBuffered, link.connection->peakBufferedBytes());
        QVERIFY2(peakBuffered <= kBound, qPrintable(QStringLiteral("%1 bytes held").arg(peakBuffered)));
        // No turn hands over more lines than one read holds (the shortest
        // line is 21 bytes), and the flood took many turns.
        const int perRead = int(2 * IRCSocketConnection::kReadChunkBytes / 21);
        QVERIFY2(longestRun <= perRead, qPrintable(QStringLiteral("%1 lines in one turn").arg(longestRun)));
        QVERIFY2(turns >= count / perRead, qPrintable(QStringLiteral("%1 turns").arg(turns)));
    }

    // A peer that sends megabytes without a line end costs no more memory
    // than a line may hold; the over-long line is dropped, the lines around
    // it arrive, and the connection stays usable.
    void lineWithoutAnEndIsDroppedInBoundedMemory_data()
    {
        QTest::addColumn<ScriptedIrcServer::Mode>("mode");

        QTest::newRow("plain") << ScriptedIrcServer::Mode::Plain;
        QTest::newRow("tls") << ScriptedIrcServer::Mode::Tls;
    }
    void lineWithoutAnEndIsDroppedInBoundedMemory()
    {
        QFETCH(ScriptedIrcServer::Mode, mode);

        constexpr qsizetype kLongBytes = 10 * 1024 * 1024;
        ScriptedIrcServer server;
        Link link;
        QVERIFY(link.open(server, mode));
        server.sendRaw(numberedLines(2) + QByteArray(kLongBytes, 'x') + "\r\n");
        server.sendRaw(numberedLines(3, 2));
        QTRY_COMPARE_WITH_TIMEOUT(link.lines.size(), 5, 30'000);
        QCOMPARE(firstOutOfOrder(link.lines), -1);
        QVERIFY(link.errors.isEmpty());
        QVERIFY(link.connection->isConnected());
        constexpr qint64 kBound = IrcLineSplitter::kMaxLineBytes + 3 * IRCSocketConnection::kReadChunkBytes;
        const qint64 peakBuffered = link.connection->peakBufferedBytes();
        QVERIFY2(peakBuffered <= kBound, qPrintable(QStringLiteral("%1 bytes held").arg(peakBuffered)));
        // Still usable both ways.
        QVERIFY(link.connection->send(QStringLiteral("PING :sigue")));
        QVERIFY(server.waitForLine(QRegularExpression(QStringLiteral("^PING :sigue$"))));
    }

    // Bytes handed over directly are all delivered before feed() returns,
    // however many lines they hold.
    void feedDeliversAtOnce()
    {
        Link link;
        QVERIFY(link.open());
        link.connection->feed(numberedLines(2) + ":p PRIVMSG #sala :");
        QCOMPARE(link.lines, (QStringList { numberedLine(0), numberedLine(1) }));
        link.connection->feed("2\r\n" + numberedLines(50'000, 3));
        QCOMPARE(link.lines.size(), 50'003);
        QCOMPARE(firstOutOfOrder(link.lines), -1);
    }
};

WL_TEST_GUILESS_MAIN(TstIrcSocketConnection)
#include "tst_irc_socket_connection.moc"
