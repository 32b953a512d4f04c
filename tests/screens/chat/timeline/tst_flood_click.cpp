// The real window on a channel that a scripted server floods with 300,000
// lines (fewer in a Debug build) of links, emoji and Markdown: while they
// pour in, a click on the header's "Configuración" button opens its menu
// within 100 ms of entering the window's queue (of the GUI thread's time,
// and on the wall clock too while the machine has cores to spare), the
// window keeps answering,
// its memory stays within 60 MB of what it held idle, and afterwards every
// line the engine took in is there, in order, up to the newest.

#include "click_latency.h"
#include "providers/messages_provider.h"
#include "scripted_irc_server.h"
#include "services/irc/irc_service.h"
#include "test_ca.h"
#include "test_env.h"
#include "test_main.h"
#include "window_fixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QtTest/QtTest>

#include <unistd.h>

#include <algorithm>
#include <memory>

namespace {

const QString kClickNick = QStringLiteral("Nube");
const QString kClickChannel = QStringLiteral("#orbelnet");
const QString kClickFlooder = QStringLiteral("Brezo");
// An optimised build takes the whole flood in within a few seconds; an
// unoptimised one (the suite's Debug build) takes in a few hundred lines a
// second, so it floods with fewer: still a good many clicks' worth, within
// the program's minute on a busy machine.
#ifdef QT_NO_DEBUG
constexpr int kClickFloodLines = 300'000;
#else
constexpr int kClickFloodLines = 10'000;
#endif
// Lines sent ahead of what the engine has taken in: the socket always has
// plenty to read, and the server never holds the whole flood in memory.
constexpr int kLinesAhead = 20'000;
constexpr int kLinesPerSend = 5'000;
// A click is answered within this after it entered the window's queue.
constexpr qint64 kClickLatencyMs = 100;
// The process's resident memory stays within this of its idle size.
constexpr qint64 kMemoryGrowthBytes = 60LL * 1024 * 1024;

// The line's number leads its text, six digits; what follows tries the
// content chain: a link, emoji, Markdown.
QByteArray floodBody(int i, const QByteArray& host)
{
    const QByteArray n = QByteArray::number(i).rightJustified(6, '0');
    switch (i % 4) {
    case 0:
        return "línea " + n + " mira https://" + host + "/noticias/" + n + " 🙂";
    case 1:
        return "línea " + n + " **negrita** y `código` 🎉";
    case 2:
        return "línea " + n + " _cursiva_ con [un enlace](https://" + host + "/a/" + n + ") y ~~tachado~~";
    default:
        return "línea " + n + " un mensaje corriente, con sus palabras 😀👍";
    }
}

// The line number a flood line's text leads with; -1 for any other text.
int floodNumber(const QString& text)
{
    static const QRegularExpression lead(QStringLiteral("^línea (\\d{6}) "));
    const QRegularExpressionMatch m = lead.match(text);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// When a click's press reached the window and when the menu it opens began
// to show, on a clock the test started: stamped as each happens, not when
// the test next looks.
class ClickStamps : public QObject {
    Q_OBJECT
public:
    explicit ClickStamps(const QElapsedTimer& clock)
        : _clock(clock)
    {
    }
    qint64 pressedAt = -1;
    qint64 shownAt = -1;
    // The GUI thread's CPU time from when the click was queued to the showing.
    qint64 cpuAtStart = 0;
    qint64 shownCpuMs = -1;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress && pressedAt < 0)
            pressedAt = _clock.elapsed();
        return QObject::eventFilter(watched, event);
    }

public slots:
    void shown()
    {
        if (shownAt < 0) {
            shownAt = _clock.elapsed();
            shownCpuMs = threadCpuMs() - cpuAtStart;
        }
    }

private:
    const QElapsedTimer& _clock;
};

qint64 residentBytesNow()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

} // namespace

class TstFloodClick : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> _w;
    std::unique_ptr<ScriptedIrcServer> _server;

private slots:
    void initTestCase()
    {
        _w = std::make_unique<WindowFixture>();
        _server = std::make_unique<ScriptedIrcServer>();
        QVERIFY2(_server->listen(ScriptedIrcServer::Mode::Tls), qPrintable(_server->errorString()));
        DeploymentSettings::setInstance(loopbackDeploymentSettings(_server->address(), TestCa::instance().caCertPath()));
        // Just enough of a server for a guest to register and join.
        _server->onLine(QRegularExpression(QStringLiteral("^CAP LS")), { QStringLiteral(":irc.orbelnet.test CAP * LS :") });
        _server->onLine(QRegularExpression(QStringLiteral("^USER ")), ScriptedIrcServer::welcomeLines(kClickNick));
        _server->onLine(QRegularExpression(QStringLiteral("^PING (.*)$")), { QStringLiteral(":irc.orbelnet.test PONG irc.orbelnet.test :\\1") });
        _server->onLine(QRegularExpression(QStringLiteral("^JOIN (#\\S+)")),
                        { QStringLiteral(":%1!nube@orbelnet.test JOIN \\1").arg(kClickNick),
                          QStringLiteral(":irc.orbelnet.test 353 %1 = \\1 :%1 %2").arg(kClickNick, kClickFlooder),
                          QStringLiteral(":irc.orbelnet.test 366 %1 \\1 :End of /NAMES list.").arg(kClickNick) });
        QVERIFY2(_w->open(), qPrintable(_w->errorString()));
        QVERIFY2(_w->logInAsGuest(kClickNick, kClickChannel), qPrintable(_w->errorString()));
        // A page change under way takes no clicks: the timed clicks start on
        // the settled screen.
        QQuickItem* button = _w->item(QStringLiteral("chatMenuButton"));
        QVERIFY(button);
        QVERIFY(_w->waitFor([button] {
            for (QQuickItem* p = button->parentItem(); p; p = p->parentItem())
                if (p->inherits("QQuickStackView") && p->property("busy").toBool())
                    return false;
            return true;
        }));
    }

    void cleanupTestCase()
    {
        _w.reset();
        _server.reset();
    }

    void clicksAreAnsweredDuringALongFlood()
    {
        IRCService& engine = WindowFixture::engine();
        QQuickItem* button = _w->item(QStringLiteral("chatMenuButton"));
        QObject* menu = _w->find(QStringLiteral("chatMainMenu"));
        QQuickItem* list = _w->item(QStringLiteral("chatMessageList"));
        QVERIFY(button && menu && list);
        // The control a person reaches by its Spanish name.
        QCOMPARE(button->property("text").toString(), QStringLiteral("Configuración"));
        QQuickWindow* window = button->window();

        // Idle: the chat screen shown, its menu opened and closed once (so
        // what a first opening builds is counted as idle).
        QVERIFY(QMetaObject::invokeMethod(button, "clicked"));
        QVERIFY(_w->waitFor([menu] { return menu->property("opened").toBool(); }));
        QVERIFY(QMetaObject::invokeMethod(menu, "close"));
        QVERIFY(_w->waitFor([menu] { return !menu->property("visible").toBool(); }));
        // And one line of each kind the flood brings, from its sender but
        // numbered as no flood line, drawn before it: what the first of each
        // kind and the sender's first row build once (their views, the
        // sender's avatar, the colour-emoji font) is counted as idle too, not
        // as the flood's.
        const QByteArray host = _server->host().toUtf8();
        const QByteArray prefix = ":" + kClickFlooder.toUtf8() + "!brezo@orbelnet.test PRIVMSG " + kClickChannel.toUtf8() + " :";
        QStringList warmTexts;
        QByteArray warm;
        for (int i = 0; i < 4; ++i) {
            const QByteArray text = floodBody(i, host).replace("línea", "previa");
            warmTexts << QString::fromUtf8(text);
            warm += prefix + text + "\r\n";
        }
        _server->sendRaw(warm);
        for (const QString& text : std::as_const(warmTexts))
            QVERIFY2(_w->waitFor([&] { return _w->messageRow(text) != nullptr; }), qPrintable(text));
        QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
        QVERIFY(swapped.wait());
        const qint64 idleBytes = residentBytesNow();
        QVERIFY(idleBytes > 0);
        qint64 peakBytes = idleBytes;

        // Every flood line the engine hands on, in the order it does.
        int arrived = 0;
        int outOfOrder = 0;
        const auto handle = engine.addMessageListener(
            [&](const IRCMessage& m) {
                if (m.nick() != kClickFlooder)
                    return;
                if (floodNumber(m.message()) != arrived)
                    ++outOfOrder;
                ++arrived;
            },
            this);

        // The flood, a few thousand lines at a time, kept ahead of the
        // engine (checked on every turn of the event loop that waits).
        int sent = 0;
        const auto feed = [&] {
            while (sent < kClickFloodLines && sent - arrived < kLinesAhead) {
                QByteArray chunk;
                const int until = std::min(kClickFloodLines, sent + kLinesPerSend);
                chunk.reserve((until - sent) * 112);
                for (; sent < until; ++sent)
                    chunk += prefix + floodBody(sent, host) + "\r\n";
                _server->sendRaw(chunk);
            }
        };
        QTimer feeder;
        feeder.setInterval(0);
        connect(&feeder, &QTimer::timeout, this, [&] {
            feed();
            peakBytes = std::max(peakBytes, residentBytesNow());
        });
        QElapsedTimer took;
        took.start();
        feed();
        feeder.start();
        QVERIFY(_w->waitFor([&] { return arrived > 0; }, 10'000));

        // Clicks are queued on the event loop behind what waits there (the
        // socket's next slice, the next frame), as a person's click comes
        // from the display, and timed from that moment until the menu begins
        // to show (stamped as it happens); each after a good part more of the
        // flood. When the press reached the window is reported beside it.
        const QPointF at = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        QList<ClickLatency> answers;
        while (arrived < kClickFloodLines) {
            QElapsedTimer clock;
            ClickStamps stamps(clock);
            window->installEventFilter(&stamps);
            QVERIFY(connect(menu, SIGNAL(aboutToShow()), &stamps, SLOT(shown())));
            const int before = arrived;
            stamps.cpuAtStart = threadCpuMs();
            clock.start();
            QTimer::singleShot(0, button, [&] { QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at.toPoint()); });
            QVERIFY2(_w->waitFor([&] { return menu->property("visible").toBool(); }, 10'000), "the click never opened the menu");
            window->removeEventFilter(&stamps);
            QVERIFY2(stamps.pressedAt >= 0 && stamps.shownAt >= 0, "the click's press or the menu's showing went unseen");
            // From the click entering the window's queue to the menu showing:
            // the wait behind the flood's work and the click's own handling.
            const ClickLatency answer { stamps.shownAt, stamps.shownCpuMs };
            // Only a click made and answered while lines kept coming counts.
            if (arrived < kClickFloodLines && arrived > before)
                answers << answer;
            qInfo().noquote() << QStringLiteral("%1 lines after %2 ms: the press reached the window %3 ms after it was "
                                                "queued, the menu began to show %4 ms after it was queued (%5 ms of "
                                                "the GUI thread's time)")
                                     .arg(arrived)
                                     .arg(took.elapsed())
                                     .arg(stamps.pressedAt)
                                     .arg(answer.wallMs)
                                     .arg(answer.cpuMs);
            // Escape closes it: the keyboard is answered too.
            QTest::keyClick(window, Qt::Key_Escape);
            QVERIFY2(_w->waitFor([menu] { return !menu->property("visible").toBool(); }), "Escape left the menu open");
            // The next click after a part more of the flood: small enough that
            // several clicks fall inside it however fast it is taken in.
            const int next = std::min(kClickFloodLines, arrived + kClickFloodLines / 50);
            QVERIFY2(_w->waitFor([&] { return arrived >= next; }, 50'000),
                     qPrintable(QStringLiteral("%1 lines of %2").arg(arrived).arg(kClickFloodLines)));
        }
        feeder.stop();
        const qint64 floodMs = took.elapsed();
        engine.removeMessageListener(handle);
        peakBytes = std::max(peakBytes, residentBytesNow());
        qInfo().noquote() << QStringLiteral("%1 lines in %2 ms (%3 lines/s); clicks answered in %4 ms; memory %5 MB idle, %6 MB at most")
                                 .arg(kClickFloodLines)
                                 .arg(floodMs)
                                 .arg(qint64(kClickFloodLines) * 1000 / std::max<qint64>(1, floodMs))
                                 .arg(describeClicks(answers))
                                 .arg(idleBytes / (1024 * 1024))
                                 .arg(peakBytes / (1024 * 1024));
        QVERIFY2(answers.size() >= 3, "too few clicks made while the flood went on");
        for (const ClickLatency& a : std::as_const(answers)) {
            const QString late = lateClick(a, kClickLatencyMs);
            QVERIFY2(late.isEmpty(), qPrintable(late));
        }
        QVERIFY2(peakBytes - idleBytes <= kMemoryGrowthBytes,
                 qPrintable(QStringLiteral("memory grew by %1 MB").arg((peakBytes - idleBytes) / (1024 * 1024))));
        QCOMPARE(outOfOrder, 0);

        // The store keeps the newest lines: every one of them, in order, up
        // to the last; the list holds all it keeps.
        MessagesNotifier& store = WindowFixture::scope().read(messagesProvider);
        QVERIFY(_w->waitFor([&] { return store.waitingLines() == 0; }));
        QStringList kept;
        for (const IRCMessage& m : store.state())
            if (m.nick() == kClickFlooder && !m.message().startsWith(QLatin1String("previa")))
                kept << m.message();
        QVERIFY(kept.size() >= MessagesNotifier::kMessagesAfterTrim - 10);
        const int first = kClickFloodLines - int(kept.size());
        for (int i = 0; i < kept.size(); ++i)
            QCOMPARE(floodNumber(kept.at(i)), first + i);
        QAbstractItemModel* rows = list->property("model").value<QAbstractItemModel*>();
        QVERIFY(rows);
        QVERIFY(_w->waitFor([&] { return rows->rowCount() >= kept.size(); }));
        const QString newest = QString::fromUtf8(floodBody(kClickFloodLines - 1, host)).section(QLatin1Char(' '), 0, 1);
        QVERIFY2(_w->waitFor([&] { return _w->messageRow(newest, true) != nullptr; }), qPrintable(newest));
        // Every line the list holds is reached by scrolling up: the oldest
        // is drawn once the list is scrolled to it.
        const QString oldest = kept.first().section(QLatin1Char(' '), 0, 1);
        QVERIFY(QMetaObject::invokeMethod(list, "positionViewAtEnd"));
        QVERIFY2(_w->waitFor([&] { return _w->messageRow(oldest, true) != nullptr; }), qPrintable(oldest));
    }
};

WL_TEST_MAIN(TstFloodClick)
#include "tst_flood_click.moc"
