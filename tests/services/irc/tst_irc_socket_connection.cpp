// The socket connection against a plain loopback peer: a flood of lines
// arrives whole and in order while the event loop keeps turning, lines
// waiting when the peer ends the stream are handed over before the end,
// and a listener may drop the connection in the middle of a flood.

#include "manual_time_source.h"
#include "services/irc/irc_connection_factory.h"
#include "services/irc/irc_socket_connection.h"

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
        std::optional<std::optional<AsyncError>> result;
        connection->connect(QStringLiteral("127.0.0.1"), server.serverPort(), false,
                            [&](std::optional<AsyncError> e) { result = e; });
        if (!QTest::qWaitFor([&] { return result.has_value() && server.hasPendingConnections(); }, 5000) || result->has_value())
            return false;
        peer = server.nextPendingConnection();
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

QTEST_GUILESS_MAIN(TstIrcSocketConnection)
#include "tst_irc_socket_connection.moc"
