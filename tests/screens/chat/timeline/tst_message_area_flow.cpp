// The message area and the topic bar in the real window against a private
// InspIRCd, with a second person on a plain client who is an operator of
// the channel: the topic and the key as he sets them, his flood while the
// list is scrolled up, clearing the channel's stored history, his typing
// and finally his kick.

#include "../../../harness/raw_line_client.h"
#include "screens/chat/chat_screen_state.h"
#include "services/chat_history_service.h"
#include "services/irc/irc_service.h"
#include "test_env.h"
#include "test_main.h"
#include "window_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QQuickItem>
#include <QtTest/QtTest>

#include <memory>

namespace {

const QString kNick = QStringLiteral("Nube");
const QString kPeerNick = QStringLiteral("Brezo");
const QString kChannel = QStringLiteral("#orbelnet");

} // namespace

class TstMessageAreaFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> _w;
    std::unique_ptr<RawLineClient> _peer;

    ChatScreenState* chat() const
    {
        QObject* screen = _w->find(QStringLiteral("chatScreen"));
        return screen ? qobject_cast<ChatScreenState*>(screen->property("controller").value<QObject*>()) : nullptr;
    }
    // The file the engine keeps the channel's lines in.
    QString historyFile() const
    {
        const QString server = WindowFixture::engine().currentServer().value_or(QString());
        return QDir(_w->historyDir()).filePath(ChatHistoryService::fileNameForKey(server + u'|' + kChannel));
    }
    void say(const QString& text) { _peer->send(QStringLiteral("PRIVMSG %1 :%2").arg(kChannel, text)); }

private slots:
    void initTestCase()
    {
        _w = std::make_unique<WindowFixture>();
        WL_REQUIRE_SERVICE(_w->startServer(), qPrintable(_w->errorString()));
        // The second person asks for client tags (his typing notices) and
        // is in the channel first, so he is its operator.
        _peer = WindowFixture::connectPeer(_w->ircd(), kPeerNick, { QStringLiteral("message-tags") });
        QVERIFY2(_w->open(), qPrintable(_w->errorString()));
        QVERIFY(_peer->waitFor(QStringLiteral(" 001 "), WindowFixture::kLoginWaitMs));
        _peer->send(QStringLiteral("JOIN ") + kChannel);
        QVERIFY(_peer->waitFor(QStringLiteral(" 366 ")));
    }

    void cleanupTestCase()
    {
        _peer.reset();
        _w.reset();
    }

    void logsInToTheChannel()
    {
        QVERIFY2(_w->logInAsGuest(kNick, kChannel), qPrintable(_w->errorString()));
        QVERIFY(_peer->waitFor(QStringLiteral(":%1!").arg(kNick), WindowFixture::kLoginWaitMs));
        QVERIFY(_w->waitFor([&] { return WindowFixture::engine().conversations().isJoined(kChannel); }));
        QVERIFY(_w->waitShown(QStringLiteral("topicBar")));
    }

    // His TOPIC shows at once in the bar; his MODE +k brings the key button.
    void topicAndKeyFollowTheServer()
    {
        const QString topic = QStringLiteral("Noche de cine: hoy, clásicos del western");
        _peer->send(QStringLiteral("TOPIC %1 :%2").arg(kChannel, topic));
        QVERIFY(_w->waitFor([&] { return _w->showsText(QStringLiteral("topicText"), topic); }));
        QVERIFY(_w->isShown(QStringLiteral("topicFormA")));
        QVERIFY(!_w->isShown(QStringLiteral("channelKeyButton")));
        _peer->send(QStringLiteral("MODE %1 +k velada").arg(kChannel));
        QVERIFY(_w->waitShown(QStringLiteral("channelKeyButton")));
    }

    // Scrolled up, the lines he sends meanwhile are counted on the badge.
    void floodWhileScrolledUpRaisesTheBadge()
    {
        for (int i = 1; i <= 40; ++i)
            say(QStringLiteral("Línea de relleno %1").arg(i));
        QVERIFY(_w->waitFor([&] { return _w->showsText(QStringLiteral("chatMessageList"), QStringLiteral("Línea de relleno 40")); }));
        QQuickItem* list = _w->item(QStringLiteral("chatMessageList"));
        QVERIFY(list);
        QVERIFY(_w->waitFor([&] { return list->property("extent").toDouble() > 400; }));
        list->setProperty("contentY", list->property("newestY").toDouble() - 300);
        QVERIFY(_w->waitFor([&] { return chat()->scrolledAwayFromBottom(); }));

        for (int i = 1; i <= 25; ++i)
            say(QStringLiteral("Mientras tanto %1").arg(i));
        QVERIFY2(_w->waitFor([&] { return chat()->unseenMessageCount() == 25; }),
                 qPrintable(QString::number(chat()->unseenMessageCount())));
        QVERIFY(_w->waitShown(QStringLiteral("newMessagesBadge")));
        QVERIFY(_w->showsText(QStringLiteral("newMessagesCount"), QStringLiteral("25")));

        QVERIFY(_w->click(QStringLiteral("newMessagesBadge")));
        QVERIFY(_w->waitFor([&] { return !_w->isShown(QStringLiteral("newMessagesBadge")); }));
        QCOMPARE(chat()->unseenMessageCount(), 0);
    }

    // "Borrar historial del canal": the view empties and the stored file goes.
    void clearingTheHistoryEmptiesTheView()
    {
        const QString file = historyFile();
        QVERIFY2(_w->waitFor([&] { return QFileInfo::exists(file); }), qPrintable(file));
        QVERIFY(_w->click(QStringLiteral("clearHistoryButton")));
        QVERIFY(_w->waitShown(QStringLiteral("clearChannelHistoryConfirm")));
        QVERIFY(_w->click(QStringLiteral("clearChannelHistoryConfirm")));
        QVERIFY(_w->waitFor([&] { return chat()->messages()->rowCount() == 0; }));
        QCOMPARE(_w->item(QStringLiteral("chatMessageList"))->property("count").toInt(), 0);
        QVERIFY(_w->waitFor([&] { return !QFileInfo::exists(file); }));
        QVERIFY(_w->waitFor([&] { return _w->showsText(QStringLiteral("chatSnack"), QStringLiteral("eliminado correctamente")); }));
    }

    // His typing notice shows in the typing line.
    void typingShows()
    {
        _peer->send(QStringLiteral("@+typing=active TAGMSG ") + kChannel);
        QVERIFY(_w->waitFor(
            [&] { return _w->showsText(QStringLiteral("typingText"), kPeerNick + QStringLiteral(" está escribiendo...")); },
            3000));
    }

    // Kicked from the only open channel: the notice says so.
    void kickedFromTheOnlyChannel()
    {
        _peer->send(QStringLiteral("KICK %1 %2 :Hasta luego").arg(kChannel, kNick));
        QVERIFY(_w->waitShown(QStringLiteral("chatLeftState")));
        QVERIFY(_w->showsText(QStringLiteral("chatLeftTitle"), QStringLiteral("Ya no estás en ") + kChannel));
        QVERIFY(_w->isShown(QStringLiteral("joinChannelButton")));
    }
};

WL_TEST_MAIN(TstMessageAreaFlow)
#include "tst_message_area_flow.moc"
