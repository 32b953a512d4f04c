// The real window on a channel that a scripted server floods with many
// lines: a click on the composer is answered within 100 ms while the lines
// pour in (of the GUI thread's time, and on the wall clock too while the
// machine has cores to spare), and afterwards the lines are there, in order,
// none lost.

#include "click_latency.h"
#include "providers/messages_provider.h"
#include "scripted_irc_server.h"
#include "services/irc/irc_service.h"
#include "test_ca.h"
#include "test_env.h"
#include "test_main.h"
#include "window_fixture.h"

#include <QElapsedTimer>
#include <QQuickItem>
#include <QRegularExpression>
#include <QtTest/QtTest>

#include <memory>

namespace {

const QString kNick = QStringLiteral("Nube");
const QString kChannel = QStringLiteral("#orbelnet");
const QString kFlooder = QStringLiteral("Brezo");
// How many lines the flood brings: as many as a Debug build in Xvfb takes
// in about ten seconds (half a minute on a busy machine), a good many
// clicks' worth.
constexpr int kFloodLines = 15'000;
// A click must be answered within this while the flood goes on.
constexpr qint64 kClickAnsweredMs = 100;

QString floodText(int i) { return QStringLiteral("línea %1").arg(i, 6, 10, QLatin1Char('0')); }

} // namespace

class TstTimelineFloodFlow : public QObject {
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
        _server->onLine(QRegularExpression(QStringLiteral("^USER ")), ScriptedIrcServer::welcomeLines(kNick));
        _server->onLine(QRegularExpression(QStringLiteral("^PING (.*)$")), { QStringLiteral(":irc.orbelnet.test PONG irc.orbelnet.test :\\1") });
        _server->onLine(QRegularExpression(QStringLiteral("^JOIN (#\\S+)")),
                        { QStringLiteral(":%1!nube@orbelnet.test JOIN \\1").arg(kNick),
                          QStringLiteral(":irc.orbelnet.test 353 %1 = \\1 :%1 %2").arg(kNick, kFlooder),
                          QStringLiteral(":irc.orbelnet.test 366 %1 \\1 :End of /NAMES list.").arg(kNick) });
        QVERIFY2(_w->open(), qPrintable(_w->errorString()));
        QVERIFY2(_w->logInAsGuest(kNick, kChannel), qPrintable(_w->errorString()));
        // The chat screen fades in as it is shown, and a page change under way
        // takes no clicks: the timed clicks start on the settled screen.
        QQuickItem* composer = _w->item(QStringLiteral("chatComposerInput"));
        QVERIFY(composer);
        QVERIFY(_w->waitFor([composer] {
            for (QQuickItem* p = composer->parentItem(); p; p = p->parentItem())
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

    void clicksAreAnsweredWhileFlooded()
    {
        IRCService& engine = WindowFixture::engine();
        // Every flood line the engine hands on, in the order it does.
        int arrived = 0;
        int outOfOrder = 0;
        const auto handle = engine.addMessageListener(
            [&](const IRCMessage& m) {
                if (m.nick() != kFlooder)
                    return;
                if (m.message() != floodText(arrived))
                    ++outOfOrder;
                ++arrived;
            },
            this);

        QQuickItem* composer = _w->item(QStringLiteral("chatComposerInput"));
        QQuickItem* list = _w->item(QStringLiteral("chatMessageList"));
        QVERIFY(composer && list);
        QQuickWindow* window = composer->window();

        QByteArray flood;
        flood.reserve(kFloodLines * 48);
        const QByteArray prefix = QStringLiteral(":%1!brezo@orbelnet.test PRIVMSG %2 :").arg(kFlooder, kChannel).toUtf8();
        for (int i = 0; i < kFloodLines; ++i)
            flood += prefix + floodText(i).toUtf8() + "\r\n";
        QElapsedTimer took;
        took.start();
        _server->sendRaw(flood);
        flood.clear();
        QVERIFY(_w->waitFor([&] { return arrived > 0; }, 10'000));

        // Clicks are queued on the event loop, behind the lines waiting there,
        // and timed from the moment they are queued until the composer holds
        // the focus.
        QList<ClickLatency> answers;
        while (arrived < kFloodLines) {
            list->forceActiveFocus();
            QVERIFY(!composer->hasActiveFocus());
            const QPointF at = composer->mapToScene(QPointF(composer->width() / 2, composer->height() / 2));
            ClickLatency answer;
            QElapsedTimer clock;
            qint64 cpuAtStart = 0;
            const auto focus = connect(composer, &QQuickItem::activeFocusChanged, this, [&](bool has) {
                if (has && answer.wallMs < 0)
                    answer = { clock.elapsed(), threadCpuMs() - cpuAtStart };
            });
            const int before = arrived;
            cpuAtStart = threadCpuMs();
            clock.start();
            // Made from the event loop's next turn, behind whatever waits there.
            QTimer::singleShot(0, composer, [&] { QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at.toPoint()); });
            const bool answered = _w->waitFor([&] { return answer.wallMs >= 0; }, 10'000);
            disconnect(focus);
            QVERIFY2(answered, "the click was never answered");
            // Only a click made and answered while lines kept coming counts.
            if (arrived < kFloodLines && arrived > before)
                answers << answer;
            // The next click after a part more of the flood: small enough
            // that several clicks fall inside it however fast it is taken in.
            const int next = std::min(kFloodLines, arrived + kFloodLines / 20);
            QVERIFY2(_w->waitFor([&] { return arrived >= next; }, 50'000), qPrintable(QStringLiteral("%1 lines of %2").arg(arrived).arg(kFloodLines)));
        }
        const qint64 floodMs = took.elapsed();
        engine.removeMessageListener(handle);
        qInfo().noquote() << QStringLiteral("%1 lines in %2 ms; clicks answered in %3 ms")
                                 .arg(kFloodLines)
                                 .arg(floodMs)
                                 .arg(describeClicks(answers));
        QVERIFY2(answers.size() >= 3, "too few clicks made while the flood went on");
        for (const ClickLatency& a : std::as_const(answers)) {
            const QString late = lateClick(a, kClickAnsweredMs);
            QVERIFY2(late.isEmpty(), qPrintable(late));
        }
        QCOMPARE(outOfOrder, 0);

        // The store keeps the newest lines: every one of them, in order, up
        // to the last; the list shows all it keeps.
        MessagesNotifier& store = WindowFixture::scope().read(messagesProvider);
        QVERIFY(_w->waitFor([&] { return store.waitingLines() == 0; }));
        QStringList kept;
        for (const IRCMessage& m : store.state())
            if (m.nick() == kFlooder)
                kept << m.message();
        QVERIFY(kept.size() >= MessagesNotifier::kMessagesAfterTrim - 10);
        const int first = kFloodLines - int(kept.size());
        for (int i = 0; i < kept.size(); ++i)
            QCOMPARE(kept.at(i), floodText(first + i));
        QAbstractItemModel* rows = list->property("model").value<QAbstractItemModel*>();
        QVERIFY(rows);
        QVERIFY(_w->waitFor([&] { return rows->rowCount() >= kept.size(); }));
        QVERIFY(_w->messageRow(floodText(kFloodLines - 1)) != nullptr || _w->waitFor([&] {
            return _w->messageRow(floodText(kFloodLines - 1)) != nullptr;
        }));
        // Rows the flood pushed past unbuilt are there when read back: the
        // oldest line held is drawn once the list is scrolled up to it.
        QVERIFY(QMetaObject::invokeMethod(list, "positionViewAtEnd"));
        QVERIFY2(_w->waitFor([&] { return _w->messageRow(kept.first()) != nullptr; }), qPrintable(kept.first()));
    }
};

WL_TEST_MAIN(TstTimelineFloodFlow)
#include "tst_timeline_flood_flow.moc"
