// What replies and pins show on screen, in the real window against a
// private InspIRCd, with a second person on a plain client that speaks the
// same tags as the other window would: in every message format an answer
// shows the author and text it answers, whoever wrote either; an answer to a
// notice names the server's id of the notice; a pin for everyone shows in the
// pinned strip and as the row's mark, whoever pinned, and leaves both when
// it is taken away.

#include "../../../harness/raw_line_client.h"
#include "models/irc_message.h"
#include "models/message_format_preferences.h"
#include "providers/message_format_preferences_provider.h"
#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "services/irc/irc_service.h"
#include "test_env.h"
#include "test_main.h"
#include "window_fixture.h"

#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QtTest/QtTest>

#include <functional>
#include <memory>

namespace {

const QString kNick = QStringLiteral("Nube");
const QString kPeerNick = QStringLiteral("bea");
const QString kChannel = QStringLiteral("#orbelnet");

} // namespace

class TstReplyPinMarksFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> _w;
    std::unique_ptr<RawLineClient> _peer;

    QString peerLines() const
    {
        constexpr int kShown = 8;
        return _peer->lines.mid(std::max<qsizetype>(0, _peer->lines.size() - kShown)).join(QLatin1Char('\n'));
    }

    // The row drawn for the message whose text is `text`; null while none is.
    QQuickItem* rowShowing(const QString& text) const { return _w->messageRow(text); }

    static QQuickItem* child(QQuickItem* root, const QString& objectName) { return WindowFixture::descendant(root, objectName); }

    // The item `objectName` of the row showing `text`, once it shows.
    QQuickItem* control(const QString& text, const QString& objectName) const
    {
        QQuickItem* item = nullptr;
        (void)WindowFixture::waitFor([&] {
            item = child(rowShowing(text), objectName);
            return WindowFixture::shows(item);
        });
        return item;
    }

    QString textOf(const QString& rowText, const QString& objectName) const
    {
        QQuickItem* item = child(rowShowing(rowText), objectName);
        return WindowFixture::shows(item) ? item->property("text").toString() : QString();
    }

    // Some shown item under `root` has the text `text` exactly.
    static bool showsExactly(QQuickItem* root, const QString& text)
    {
        if (!root || !WindowFixture::shows(root))
            return false;
        if (root->property("text").toString() == text)
            return true;
        for (QQuickItem* c : root->childItems())
            if (showsExactly(c, text))
                return true;
        return false;
    }

    // The row of `text` shows the preview of what it answers: that author
    // and that text.
    bool showsPreview(const QString& text, const QString& author, const QString& quoted) const
    {
        return WindowFixture::waitFor([&] {
            return textOf(text, QStringLiteral("replyPreviewNick")) == author
                && textOf(text, QStringLiteral("replyPreviewText")) == quoted;
        });
    }

    // The strip shows a card with that author and text.
    bool stripShows(const QString& author, const QString& text) const
    {
        for (QObject* card : _w->findAll(QStringLiteral("pinnedCard"))) {
            auto* item = qobject_cast<QQuickItem*>(card);
            if (WindowFixture::shows(item) && showsExactly(child(item, QStringLiteral("pinnedCardNick")), author)
                && showsExactly(child(item, QStringLiteral("pinnedCardText")), text))
                return true;
        }
        return false;
    }

    // The id the server gave the peer's or the window's line holding
    // `needle`, as the peer saw it (its own lines come back to it).
    QString serverIdOf(const QString& needle, int from)
    {
        const int at = _peer->waitForLine([&](const QString& l) { return l.endsWith(needle); },
                                          WindowFixture::kDefaultWaitMs, from);
        if (at < 0)
            return {};
        return QRegularExpression(QStringLiteral("[@;]msgid=([^; ]+)")).match(_peer->lines.at(at)).captured(1);
    }

    bool peerGets(const QString& needle, int from)
    {
        return _peer->waitForLine([&](const QString& l) { return l.contains(kNick + "!") && l.contains(needle); },
                                  WindowFixture::kDefaultWaitMs, from)
            >= 0;
    }

    bool chooseEntry(const QString& entry)
    {
        QQuickItem* item = nullptr;
        return WindowFixture::waitFor([&] {
                   item = _w->item(entry);
                   return item && item->isVisible() && item->width() > 0;
               })
            && _w->click(item);
    }

    // The row's own control for `what` ("responder", "fijar"): the action
    // bar of bubbles and plain rows, the menu of compact rows (a double
    // click on the row's empty end).
    bool rowAction(const QString& text, const QString& what, bool bar)
    {
        if (bar)
            return _w->click(control(text, what == QLatin1String("responder") ? QStringLiteral("actionReply") : QStringLiteral("actionPin")));
        QObject* menu = _w->find(QStringLiteral("compactMessageMenu"));
        // The list may still be settling after a new line: the double
        // click is given again until the menu opens.
        const bool opened = menu && WindowFixture::waitFor([&] {
                                QQuickItem* row = rowShowing(text);
                                if (!row)
                                    return false;
                                const QPoint at = row->mapToScene(QPointF(row->width() - 24, row->height() / 2)).toPoint();
                                QTest::mouseMove(_w->view(), at);
                                QTest::mouseDClick(_w->view(), Qt::LeftButton, Qt::NoModifier, at);
                                return WindowFixture::waitFor([menu] { return menu->property("opened").toBool(); }, 1000);
                            });
        return opened && chooseEntry("compactMenu_" + what)
            && WindowFixture::waitFor([menu] { return !menu->property("visible").toBool(); });
    }

    bool say(const QString& text)
    {
        return _w->typeText(QStringLiteral("chatComposerInput"), text) && _w->click(QStringLiteral("chatSendButton"));
    }

    void useFormat(int format)
    {
        WindowFixture::scope().read(currentChannelProvider).set(kChannel);
        WindowFixture::scope().read(messageFormatPreferencesProvider).setChannelFormat(MessageFormat(format));
    }

    static void formats()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("bar");  // the row has the action bar, else the compact menu
        QTest::addColumn<bool>("mark"); // "Mensaje fijado" shows on the row (plain rows show the bar's pin)
        QTest::newRow("compact") << int(MessageFormat::compact) << false << true;
        QTest::newRow("bubble") << int(MessageFormat::bubble) << true << true;
        QTest::newRow("plain") << int(MessageFormat::plain) << true << false;
    }

    // The row of `text` shows it pinned by `by`.
    bool showsPinned(const QString& text, const QString& by, bool mark) const
    {
        if (mark)
            return WindowFixture::shows(control(text, QStringLiteral("pinnedBadge")))
                && WindowFixture::waitFor(
                       [&] { return showsExactly(child(rowShowing(text), QStringLiteral("pinnedBadge")), "por " + by); });
        return WindowFixture::waitFor(
            [&] { return control(text, QStringLiteral("actionPin"))->property("text") == "Desfijar mensaje"; });
    }

private slots:
    void initTestCase()
    {
        _w = std::make_unique<WindowFixture>();
        WL_REQUIRE_SERVICE(_w->startServer(), qPrintable(_w->errorString()));
        _peer = WindowFixture::connectPeer(_w->ircd(), kPeerNick,
                                           { QStringLiteral("message-tags"), QStringLiteral("echo-message") });
        QVERIFY2(_w->open(), qPrintable(_w->errorString()));
        QVERIFY(_peer->waitFor(QStringLiteral(" 001 "), WindowFixture::kLoginWaitMs));
        _peer->join(kChannel);
        QVERIFY2(_w->logInAsGuest(kNick, kChannel), qPrintable(_w->errorString()));
        QVERIFY2(_peer->waitForMember(kChannel, kNick, WindowFixture::kLoginWaitMs), qPrintable(peerLines()));
        QVERIFY(WindowFixture::engine().hasCap(QStringLiteral("message-tags")));
    }

    void cleanupTestCase()
    {
        _peer.reset();
        _w.reset();
    }

    // The window answers the other person's line (a notice too) and the
    // other person answers the window's: each answer shows what it answers.
    void answersShowWhatTheyAnswer_data()
    {
        formats();
    }
    void answersShowWhatTheyAnswer()
    {
        QFETCH(int, format);
        QFETCH(bool, bar);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        useFormat(format);

        // The window answers a line and a notice of the other person.
        for (const QString& command : { QStringLiteral("PRIVMSG"), QStringLiteral("NOTICE") }) {
            const QString question = QStringLiteral("¿Quién trae el tablero? (%1, %2)").arg(tag, command);
            int from = _peer->mark();
            _peer->send(command + " " + kChannel + " :" + question);
            const QString serverId = serverIdOf(" :" + question, from);
            QVERIFY2(!serverId.isEmpty(), qPrintable(peerLines()));
            QVERIFY(WindowFixture::waitFor([&] { return rowShowing(question) != nullptr; }));
            from = _peer->mark();
            QVERIFY(rowAction(question, QStringLiteral("responder"), bar));
            QVERIFY(_w->waitShown(QStringLiteral("replyDialog")));
            const QString answer = QStringLiteral("Lo traigo yo (%1, %2)").arg(tag, command);
            QVERIFY(_w->typeText(QStringLiteral("replyField"), answer));
            QVERIFY(_w->click(QStringLiteral("replySend")));
            // The answer names the line as the server and the other person
            // know it, never by a local id.
            QVERIFY2(peerGets("+draft/reply-msgid=" + serverId, from), qPrintable(peerLines()));
            QVERIFY(WindowFixture::waitFor([&] { return !_w->isShown(QStringLiteral("replyDialog")); }));
            QVERIFY2(showsPreview(answer, kPeerNick, question), qPrintable(answer));
        }

        // The other person answers the window's line.
        const QString mine = QStringLiteral("¿Empezamos a las seis? (%1)").arg(tag);
        const int from = _peer->mark();
        QVERIFY(say(mine));
        const QString id = serverIdOf(" :" + mine, from);
        QVERIFY2(!id.isEmpty(), qPrintable(peerLines()));
        const QString answer = QStringLiteral("Mejor a las siete (%1)").arg(tag);
        _peer->send("@+draft/reply-msgid=" + id + " PRIVMSG " + kChannel + " :" + answer);
        QVERIFY2(showsPreview(answer, kNick, mine), qPrintable(answer));
    }

    // A pin for everyone, made in the window or by the other person, shows
    // in the strip and on the row; taken away, it leaves both.
    void pinsShowInTheStripAndOnTheRow_data()
    {
        formats();
    }
    void pinsShowInTheStripAndOnTheRow()
    {
        QFETCH(int, format);
        QFETCH(bool, bar);
        QFETCH(bool, mark);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        useFormat(format);

        // The window pins the other person's line.
        const QString theirs = QStringLiteral("El torneo es el sábado (%1)").arg(tag);
        int from = _peer->mark();
        _peer->say(kChannel, theirs);
        const QString theirId = serverIdOf(" :" + theirs, from);
        QVERIFY2(!theirId.isEmpty(), qPrintable(peerLines()));
        QVERIFY(WindowFixture::waitFor([&] { return rowShowing(theirs) != nullptr; }));
        from = _peer->mark();
        QVERIFY(rowAction(theirs, QStringLiteral("fijar"), bar));
        QVERIFY2(peerGets("+orbelnet/pin=" + theirId, from), qPrintable(peerLines()));
        QVERIFY(_w->waitShown(QStringLiteral("pinnedStrip")));
        QVERIFY(WindowFixture::waitFor([&] { return stripShows(kPeerNick, theirs); }));
        QVERIFY(showsPinned(theirs, kNick, mark));

        // The other person pins the window's line.
        const QString mine = QStringLiteral("Llevo dos tableros (%1)").arg(tag);
        from = _peer->mark();
        QVERIFY(say(mine));
        const QString myId = serverIdOf(" :" + mine, from);
        QVERIFY2(!myId.isEmpty(), qPrintable(peerLines()));
        _peer->send("@+orbelnet/pin=" + myId + " TAGMSG " + kChannel);
        QVERIFY(WindowFixture::waitFor([&] { return stripShows(kNick, mine); }));
        QVERIFY(stripShows(kPeerNick, theirs));
        QVERIFY(showsPinned(mine, kPeerNick, mark));

        // The other person takes both pins away: the strip and the marks go.
        for (const QString& id : { theirId, myId })
            _peer->send("@+orbelnet/unpin=" + id + " TAGMSG " + kChannel);
        QVERIFY(WindowFixture::waitFor([&] { return !_w->isShown(QStringLiteral("pinnedStrip")); }));
        QVERIFY(WindowFixture::waitFor([&] {
            return !WindowFixture::shows(child(rowShowing(mine), QStringLiteral("pinnedBadge")))
                && !WindowFixture::shows(child(rowShowing(theirs), QStringLiteral("pinnedBadge")));
        }));
    }

    // Answers and pins in both themes, in the default format and in bubbles.
    void screenshots()
    {
        useFormat(int(MessageFormat::compact));
        const QString theirs = QStringLiteral("¿Jugamos la final en el club?");
        int from = _peer->mark();
        _peer->say(kChannel, theirs);
        const QString theirId = serverIdOf(" :" + theirs, from);
        QVERIFY(!theirId.isEmpty());
        const QString answer = QStringLiteral("Sí, a las ocho");
        _peer->send("@+draft/reply-msgid=" + theirId + " PRIVMSG " + kChannel + " :" + answer);
        const QString mine = QStringLiteral("Perfecto, allí estaré");
        from = _peer->mark();
        QVERIFY(say(mine));
        const QString myId = serverIdOf(" :" + mine, from);
        QVERIFY(!myId.isEmpty());
        // The window's own answer, drawn on the own colour in bubbles.
        QVERIFY(rowAction(mine, QStringLiteral("responder"), false));
        QVERIFY(_w->waitShown(QStringLiteral("replyDialog")));
        const QString ownAnswer = QStringLiteral("Llevo las fichas");
        QVERIFY(_w->typeText(QStringLiteral("replyField"), ownAnswer));
        QVERIFY(_w->click(QStringLiteral("replySend")));
        QVERIFY(WindowFixture::waitFor([&] { return !_w->isShown(QStringLiteral("replyDialog")); }));
        QVERIFY(showsPreview(ownAnswer, kNick, mine));
        _peer->send("@+orbelnet/pin=" + myId + " TAGMSG " + kChannel);
        QVERIFY(showsPreview(answer, kPeerNick, theirs));
        QVERIFY(WindowFixture::waitFor([&] { return stripShows(kNick, mine); }));
        for (int format : { int(MessageFormat::compact), int(MessageFormat::bubble) }) {
            useFormat(format);
            QVERIFY(showsPreview(answer, kPeerNick, theirs));
            for (const QString& theme : { QStringLiteral("Oscuro"), QStringLiteral("Claro") }) {
                QVERIFY(_w->setTheme(theme));
                const QString state = format == int(MessageFormat::compact) ? QStringLiteral("reply-pin-compact")
                                                                            : QStringLiteral("reply-pin-bubble");
                QVERIFY(!_w->screenshot(QStringLiteral("chat"), state).isEmpty());
            }
        }
    }
};

WL_TEST_MAIN(TstReplyPinMarksFlow)
#include "tst_reply_pin_marks_flow.moc"
