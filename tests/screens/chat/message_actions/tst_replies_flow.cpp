// Reactions and replies in the real window against a private InspIRCd,
// with a second person on a plain client that takes message tags: the
// picker's emoji reaches her as a reaction and, chosen again, as its
// withdrawal; answers from the reply dialog and from the thread sheet carry
// the id they answer; her answer shows in the open thread sheet within
// about a second; and with the connection down both keep the typed text and
// say why.

#include "../../../harness/raw_line_client.h"
#include "screens/chat/chat_screen_state.h"
#include "screens/chat/message_actions/message_replies.h"
#include "screens/chat/timeline/message_list_rows.h"
#include "services/irc/irc_service.h"
#include "test_env.h"
#include "test_main.h"
#include "window_fixture.h"

#include <QQuickItem>
#include <QtTest/QtTest>

#include <memory>

namespace {

const QString kNick = QStringLiteral("Nube");
const QString kPeerNick = QStringLiteral("bea");
const QString kChannel = QStringLiteral("#orbelnet");
// The sheet looks every 900 ms; "about a second" with the network's turn.
constexpr int kThreadSeenMs = 1500;

} // namespace

class TstRepliesFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> _w;
    std::unique_ptr<RawLineClient> _peer;

    QString peerLines() const { return _peer->lines.mid(std::max<qsizetype>(0, _peer->lines.size() - 8)).join('\n'); }

    ChatScreenState* chat() const
    {
        QObject* screen = _w->find(QStringLiteral("chatScreen"));
        return screen ? qobject_cast<ChatScreenState*>(screen->property("controller").value<QObject*>()) : nullptr;
    }

    QString snackText() const
    {
        const QObject* snack = _w->find(QStringLiteral("chatSnack"));
        return snack ? snack->property("text").toString() : QString();
    }

    // The row of the message list holding `text` (held by the engine with
    // its server id); -1 when none.
    int rowOf(const QString& text) const
    {
        MessageListRows* rows = chat()->messageArea()->rows();
        for (int row = 0; row < rows->rowCount(); ++row) {
            const IRCMessage* m = rows->messageAtRow(row);
            if (m && m->message() == text && m->messageId().value_or(QString()).size() > 0)
                return row;
        }
        return -1;
    }

    // The peer says `text` and the window holds it; its row.
    int peerSays(const QString& text, const QString& tags = QString())
    {
        _peer->send((tags.isEmpty() ? QString() : "@" + tags + " ") + "PRIVMSG " + kChannel + " :" + text);
        int row = -1;
        (void)WindowFixture::waitFor([&] { return (row = rowOf(text)) >= 0; });
        return row;
    }

    // A line from the user reaches the peer: a PRIVMSG or TAGMSG from
    // Nube carrying `needle`, after `from`.
    bool peerGets(const QString& needle, int from)
    {
        return _peer->waitForLine([&](const QString& l) { return l.contains(kNick + "!") && l.contains(needle); },
                                  WindowFixture::kDefaultWaitMs, from)
            >= 0;
    }

private slots:
    void initTestCase()
    {
        _w = std::make_unique<WindowFixture>();
        WL_REQUIRE_SERVICE(_w->startServer(), qPrintable(_w->errorString()));
        _peer = WindowFixture::connectPeer(_w->ircd(), kPeerNick, { QStringLiteral("message-tags") });
        QVERIFY2(_w->open(), qPrintable(_w->errorString()));
        QVERIFY(_peer->waitFor(QStringLiteral(" 001 "), WindowFixture::kLoginWaitMs));
        _peer->join(kChannel);
        QVERIFY2(_w->logInAsGuest(kNick, kChannel), qPrintable(_w->errorString()));
        QVERIFY2(_peer->waitForMember(kChannel, kNick, WindowFixture::kLoginWaitMs), qPrintable(peerLines()));
        QVERIFY(chat());
        QVERIFY(WindowFixture::engine().hasCap(QStringLiteral("message-tags")));
    }

    void cleanupTestCase()
    {
        _peer.reset();
        _w.reset();
    }

    // The same emoji twice: added, then withdrawn.
    void pickerReactsAndWithdraws()
    {
        const int row = peerSays(QStringLiteral("¿Empieza el torneo a las seis?"));
        QVERIFY(row >= 0);
        const QString emoji = message_replies::kReactionEmoji.first();
        for (const QString& expected : { QStringLiteral("+reaction="), QStringLiteral("+draft/unreact=") }) {
            const int from = _peer->mark();
            chat()->showReactionPicker(rowOf(QStringLiteral("¿Empieza el torneo a las seis?")));
            QVERIFY(WindowFixture::waitFor([&] { return _w->isShown(QStringLiteral("reactionPicker")); }));
            const QList<QObject*> buttons = _w->findAll(QStringLiteral("reactionEmoji"));
            QCOMPARE(buttons.size(), message_replies::kReactionEmoji.size());
            QVERIFY(_w->click(qobject_cast<QQuickItem*>(buttons.first())));
            QVERIFY(WindowFixture::waitFor([&] { return !_w->isShown(QStringLiteral("reactionPicker")); }));
            QVERIFY2(peerGets(expected + emoji, from), qPrintable(peerLines()));
        }
    }

    void replyDialogSendsAnAnswer()
    {
        const QString question = QStringLiteral("¿Quién trae los tableros?");
        const int row = peerSays(question);
        QVERIFY(row >= 0);
        const QString id = *chat()->messageArea()->rows()->messageAtRow(row)->messageId();
        chat()->showReplyDialog(row);
        QVERIFY(WindowFixture::waitFor([&] { return _w->isShown(QStringLiteral("replyDialog")); }));
        const int from = _peer->mark();
        QVERIFY(_w->typeText(QStringLiteral("replyField"), QStringLiteral("Yo llevo dos")));
        QVERIFY(_w->click(QStringLiteral("replySend")));
        QVERIFY2(peerGets("+draft/reply-msgid=" + id, from), qPrintable(peerLines()));
        QVERIFY(_peer->received(QStringLiteral(":Yo llevo dos")));
        QVERIFY(WindowFixture::waitFor([&] { return !_w->isShown(QStringLiteral("replyDialog")); }));
        QVERIFY(WindowFixture::waitFor([&] { return snackText() == message_replies::kReplySentText; }));
    }

    // The sheet sends in the thread and shows the peer's answer within
    // about a second.
    void threadSheetFollowsTheThread()
    {
        const QString root = QStringLiteral("Hilo de la partida de esta tarde");
        const int row = peerSays(root);
        QVERIFY(row >= 0);
        const QString id = *chat()->messageArea()->rows()->messageAtRow(row)->messageId();
        ThreadSheetState* sheet = chat()->threadSheet();
        chat()->showThreadSheet(row);
        QVERIFY(WindowFixture::waitFor([&] { return _w->isShown(QStringLiteral("threadSheet")); }));
        QCOMPARE(sheet->replyCount(), 0);

        const int from = _peer->mark();
        QVERIFY(_w->typeText(QStringLiteral("threadField"), QStringLiteral("Me apunto")));
        QVERIFY(_w->click(QStringLiteral("threadSend")));
        QVERIFY2(peerGets("+draft/reply-msgid=" + id, from), qPrintable(peerLines()));
        QCOMPARE(sheet->replyCount(), 1);
        QCOMPARE(sheet->text(), QString());

        _peer->send("@+draft/reply-msgid=" + id + " PRIVMSG " + kChannel + " :Yo también");
        QVERIFY(WindowFixture::waitFor([&] { return sheet->replyCount() == 2; }, kThreadSeenMs));
        QVERIFY(WindowFixture::waitFor([&] {
            for (QObject* body : _w->findAll(QStringLiteral("threadBody")))
                if (body->property("text").toString() == QStringLiteral("Yo también"))
                    return true;
            return false;
        }));
        QMetaObject::invokeMethod(_w->find(QStringLiteral("threadSheet")), "close");
        QVERIFY(WindowFixture::waitFor([&] { return !_w->isShown(QStringLiteral("threadSheet")); }));
        QVERIFY(!sheet->timerRunning());
    }

    // The server goes away: the dialog and the sheet keep what was typed
    // and say why. Last, since the server stays down.
    void connectionDownKeepsTheText()
    {
        const QString question = QStringLiteral("Última pregunta antes del corte");
        const int row = peerSays(question);
        QVERIFY(row >= 0);
        _w->ircd().stop();
        QVERIFY(WindowFixture::waitFor([] { return !WindowFixture::engine().isRegistered(); }));

        const int at = rowOf(question);
        chat()->showReplyDialog(at);
        QVERIFY(WindowFixture::waitFor([&] { return _w->isShown(QStringLiteral("replyDialog")); }));
        const QString longText(10'000, QChar(u'a'));
        QVERIFY(_w->typeText(QStringLiteral("replyField"), QStringLiteral("No se pierde")));
        chat()->replyDialog()->setText(longText);
        QVERIFY(_w->click(QStringLiteral("replySend")));
        QVERIFY(WindowFixture::waitFor([&] {
            return _w->find(QStringLiteral("replyError"))->property("text").toString() == message_replies::kNotSentText;
        }));
        QVERIFY(_w->isShown(QStringLiteral("replyDialog")));
        QCOMPARE(chat()->replyDialog()->text(), longText);
        QMetaObject::invokeMethod(_w->find(QStringLiteral("replyDialog")), "close");
        QVERIFY(WindowFixture::waitFor([&] { return !_w->isShown(QStringLiteral("replyDialog")); }));

        chat()->showThreadSheet(at);
        QVERIFY(WindowFixture::waitFor([&] { return _w->isShown(QStringLiteral("threadSheet")); }));
        QVERIFY(_w->typeText(QStringLiteral("threadField"), QStringLiteral("Sigo aquí")));
        QVERIFY(_w->click(QStringLiteral("threadSend")));
        QVERIFY(WindowFixture::waitFor([&] {
            return _w->find(QStringLiteral("threadError"))->property("text").toString() == message_replies::kNotSentText;
        }));
        QCOMPARE(chat()->threadSheet()->text(), QStringLiteral("Sigo aquí"));
        QCOMPARE(_w->find(QStringLiteral("threadField"))->property("text").toString(), QStringLiteral("Sigo aquí"));
    }
};

WL_TEST_MAIN(TstRepliesFlow)
#include "tst_replies_flow.moc"
