// The message rows driven with the mouse as a person does, in the real
// window against a private InspIRCd, with a second person on a plain client
// that takes message tags: in each message format a person reacts to a
// message, answers it, opens its thread, edits and pins the answer and
// copies its link, each through the controls the row of that format
// offers (the action bar of bubbles and plain rows, the menu of compact
// rows); read receipts, thread badges, reply previews and joined pills
// follow what the other person does.

#include "../../../harness/raw_line_client.h"
#include "config/deployment_settings.h"
#include "models/irc_message.h"
#include "models/message_format_preferences.h"
#include "providers/message_format_preferences_provider.h"
#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "screens/chat/message_actions/message_replies.h"
#include "services/irc/irc_service.h"
#include "test_env.h"
#include "test_main.h"
#include "window_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QtQuickTest/quicktest.h>
#include <QtTest/QtTest>

#include <functional>
#include <memory>

namespace {

const QString kNick = QStringLiteral("Nube");
const QString kPeerNick = QStringLiteral("bob");
const QString kChannel = QStringLiteral("#orbelnet");

} // namespace

class TstRowControlsFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> _w;
    std::unique_ptr<RawLineClient> _peer;
    std::vector<std::unique_ptr<RawLineClient>> _joiners;

    QString peerLines() const
    {
        constexpr int kShown = 8;
        return _peer->lines.mid(std::max<qsizetype>(0, _peer->lines.size() - kShown)).join(QLatin1Char('\n'));
    }

    // The row drawn for the message whose text is `text`; null while none is.
    QQuickItem* rowShowing(const QString& text) const { return _w->messageRow(text); }

    QQuickItem* waitRow(const QString& text) const
    {
        QQuickItem* row = nullptr;
        (void)WindowFixture::waitFor([&] { return (row = rowShowing(text)) != nullptr; });
        return row;
    }

    static QQuickItem* child(QQuickItem* root, const QString& objectName) { return WindowFixture::descendant(root, objectName); }

    // The control of the row showing `text` once it shows.
    QQuickItem* control(const QString& text, const QString& objectName) const
    {
        QQuickItem* item = nullptr;
        (void)WindowFixture::waitFor([&] {
            item = child(rowShowing(text), objectName);
            return WindowFixture::shows(item);
        });
        return item;
    }

    static IRCMessage held(const QString& key, const QString& text)
    {
        if (const IRCChannel* ch = WindowFixture::engine().channel(key))
            for (const IRCMessage& m : ch->messages())
                if (m.message() == text)
                    return m;
        return IRCMessage();
    }

    static QString idOf(const QString& key, const QString& text)
    {
        return held(key, text).messageId().value_or(QString());
    }

    // A line from the user with `needle` reaches the peer after `from`.
    bool peerGets(const QString& needle, int from)
    {
        return _peer->waitForLine([&](const QString& l) { return l.contains(kNick + "!") && l.contains(needle); },
                                  WindowFixture::kDefaultWaitMs, from)
            >= 0;
    }

    // Clicks the entry named `entry` of an open menu or dialog.
    bool chooseEntry(const QString& entry)
    {
        QQuickItem* item = nullptr;
        return WindowFixture::waitFor([&] {
                   item = _w->item(entry);
                   return item && item->isVisible() && item->width() > 0;
               })
            && _w->click(item);
    }

    // A double click on the empty end of the compact row showing `text`
    // opens its menu at the fixed place; `entry` is chosen there.
    bool compactMenu(const QString& text, const QString& entry)
    {
        QQuickItem* row = waitRow(text);
        if (!row)
            return false;
        const QPoint at = row->mapToScene(QPointF(row->width() - 24, row->height() / 2)).toPoint();
        QTest::mouseMove(_w->view(), at);
        QTest::mouseDClick(_w->view(), Qt::LeftButton, Qt::NoModifier, at);
        QObject* menu = _w->find(QStringLiteral("compactMessageMenu"));
        if (!menu || !WindowFixture::waitFor([menu] { return menu->property("opened").toBool(); }))
            return false;
        if (menu->property("windowX").toReal() != 100.0 || menu->property("windowY").toReal() != 200.0)
            return false;
        return chooseEntry(entry) && WindowFixture::waitFor([menu] { return !menu->property("visible").toBool(); });
    }

    // A right click on the text of the compact row showing `text` opens
    // the row's menu at the pointer, and nothing else; `entry` is chosen.
    bool compactMenuAtPointer(const QString& text, const QString& entry)
    {
        QQuickItem* piece = child(waitRow(text), QStringLiteral("messageText"));
        if (!piece)
            return false;
        const QPoint at = piece->mapToScene(QPointF(piece->width() / 2, piece->height() / 2)).toPoint();
        QTest::mouseMove(_w->view(), at);
        QTest::mouseClick(_w->view(), Qt::RightButton, Qt::NoModifier, at);
        QObject* menu = _w->find(QStringLiteral("compactMessageMenu"));
        if (!menu || !WindowFixture::waitFor([menu] { return menu->property("opened").toBool(); }))
            return false;
        if (menu->property("windowX").toReal() != at.x() || _w->isShown(QStringLiteral("messageTextMenu")))
            return false;
        return chooseEntry(entry) && WindowFixture::waitFor([menu] { return !menu->property("visible").toBool(); });
    }

    // The bar of the row showing `text`: `button`, then, for a menu, `entry`.
    bool barChoice(const QString& text, const QString& button, const QString& entry = QString())
    {
        if (!_w->click(control(text, button)))
            return false;
        return entry.isEmpty() || chooseEntry(entry);
    }

    bool say(const QString& text)
    {
        return _w->typeText(QStringLiteral("chatComposerInput"), text) && _w->click(QStringLiteral("chatSendButton"));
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
    }

    void cleanupTestCase()
    {
        _joiners.clear();
        _peer.reset();
        _w.reset();
    }

    // React, answer, open the thread, edit and pin the answer, copy its
    // link: in each format through the controls its rows offer. Compact
    // rows carry no thread badge, and only their menu copies a link.
    void personWorksOnMessages_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("bar");    // the row has the action bar, else the compact menu
        QTest::addColumn<bool>("thread"); // the row has the thread badge
        QTest::addColumn<bool>("marks");  // "editado" and "Mensaje fijado" show
        QTest::newRow("bubble") << int(MessageFormat::bubble) << true << true << true;
        QTest::newRow("plain") << int(MessageFormat::plain) << true << true << false;
        QTest::newRow("compact") << int(MessageFormat::compact) << false << false << false;
    }
    void personWorksOnMessages()
    {
        QFETCH(int, format);
        QFETCH(bool, bar);
        QFETCH(bool, thread);
        QFETCH(bool, marks);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        WindowFixture::scope().read(currentChannelProvider).set(kChannel);
        WindowFixture::scope().read(messageFormatPreferencesProvider).setChannelFormat(MessageFormat(format));
        const QString question = QStringLiteral("¿Quién viene al torneo? (%1)").arg(tag);
        _peer->say(kChannel, question);
        QVERIFY(waitRow(question));
        const QString questionId = idOf(kChannel, question);
        QVERIFY(!questionId.isEmpty());

        // Reacts.
        int from = _peer->mark();
        QString emoji;
        if (bar) {
            QVERIFY(barChoice(question, QStringLiteral("actionReact"), QStringLiteral("actionReactEmoji_0")));
            emoji = QStringLiteral("👍");
            QVERIFY(WindowFixture::shows(control(question, QStringLiteral("reactionPill_0"))));
            // The bar, its pill and the open quick panel included, stays
            // inside its bubble.
            QVERIFY(_w->click(control(question, QStringLiteral("reactionsToggle"))));
            QVERIFY(WindowFixture::shows(control(question, QStringLiteral("reactionsQuickPanel"))));
            if (QQuickItem* bubble = child(rowShowing(question), QStringLiteral("bubble"))) {
                // Laid out: the strip, then the bar, then the bubble.
                for (int pass = 0; pass < 3; ++pass)
                    QVERIFY(QQuickTest::qWaitForPolish(_w->view()));
                const qreal right = bubble->mapToScene(QPointF(bubble->width(), 0)).x();
                for (const QString& name : { QStringLiteral("actionMore"), QStringLiteral("reactionsQuickPanel") }) {
                    QQuickItem* item = control(question, name);
                    QVERIFY(item);
                    QVERIFY2(item->mapToScene(QPointF(item->width(), 0)).x() <= right, qPrintable(name));
                }
            }
            QVERIFY(_w->click(control(question, QStringLiteral("reactionsToggle"))));
            QVERIFY(WindowFixture::waitFor([&] { return !WindowFixture::shows(child(rowShowing(question), QStringLiteral("reactionsQuickPanel"))); }));
        } else {
            QVERIFY(compactMenu(question, QStringLiteral("compactMenu_reaccionar")));
            QVERIFY(_w->waitShown(QStringLiteral("reactionPicker")));
            const QList<QObject*> buttons = _w->findAll(QStringLiteral("reactionEmoji"));
            QVERIFY(!buttons.isEmpty());
            QVERIFY(_w->click(qobject_cast<QQuickItem*>(buttons.first())));
            emoji = message_replies::kReactionEmoji.first();
            // The compact row shows its reactions under the line.
            QVERIFY(WindowFixture::shows(control(question, QStringLiteral("reactionPill_0"))));
        }
        QVERIFY2(peerGets("+reaction=" + emoji + ";+draft/reply-msgid=" + questionId, from), qPrintable(peerLines()));
        QCOMPARE(held(kChannel, question).reactionUsers().value(emoji), QStringList { kNick });

        // Answers through the reply dialog.
        from = _peer->mark();
        if (bar)
            QVERIFY(barChoice(question, QStringLiteral("actionReply")));
        else
            QVERIFY(compactMenu(question, QStringLiteral("compactMenu_responder")));
        QVERIFY(_w->waitShown(QStringLiteral("replyDialog")));
        const QString answer = QStringLiteral("Yo voy (%1)").arg(tag);
        QVERIFY(_w->typeText(QStringLiteral("replyField"), answer));
        QVERIFY(_w->click(QStringLiteral("replySend")));
        QVERIFY2(peerGets("+draft/reply-msgid=" + questionId, from), qPrintable(peerLines()));
        QVERIFY(_peer->received(":" + answer));
        QVERIFY(WindowFixture::waitFor([&] { return !_w->isShown(QStringLiteral("replyDialog")); }));
        QVERIFY(waitRow(answer));
        QVERIFY(WindowFixture::waitFor([&] { return !idOf(kChannel, answer).isEmpty(); }));
        const QString answerId = idOf(kChannel, answer);

        // Opens the thread from the question's badge.
        if (thread) {
            QQuickItem* badge = control(question, QStringLiteral("threadBadge"));
            QVERIFY(WindowFixture::shows(badge));
            QVERIFY(_w->click(badge));
            QVERIFY(_w->waitShown(QStringLiteral("threadSheet")));
            QVERIFY(WindowFixture::waitFor([&] { return _w->showsText(QStringLiteral("threadSheet"), answer); }));
            QMetaObject::invokeMethod(_w->find(QStringLiteral("threadSheet")), "close");
            QVERIFY(WindowFixture::waitFor([&] { return !_w->isShown(QStringLiteral("threadSheet")); }));
        } else {
            QVERIFY(!WindowFixture::shows(child(rowShowing(question), QStringLiteral("threadBadge"))));
        }

        // Edits the answer.
        from = _peer->mark();
        if (bar)
            QVERIFY(barChoice(answer, QStringLiteral("actionEdit")));
        else
            QVERIFY(compactMenu(answer, QStringLiteral("compactMenu_editar")));
        QVERIFY(_w->waitShown(QStringLiteral("editMessageDialog")));
        const QString edited = QStringLiteral("Yo voy, y llevo tablero (%1)").arg(tag);
        QVERIFY(_w->typeText(QStringLiteral("editMessageField"), edited));
        QVERIFY(_w->click(QStringLiteral("editMessageSave")));
        QVERIFY2(peerGets("+orbelnet/edit=" + answerId, from), qPrintable(peerLines()));
        QVERIFY(waitRow(edited));
        if (marks)
            QVERIFY(WindowFixture::shows(control(edited, QStringLiteral("editedLine"))));

        // Pins it.
        from = _peer->mark();
        if (bar)
            QVERIFY(barChoice(edited, QStringLiteral("actionPin")));
        else
            QVERIFY(compactMenu(edited, QStringLiteral("compactMenu_fijar")));
        QVERIFY2(peerGets("+orbelnet/pin=" + answerId, from), qPrintable(peerLines()));
        QVERIFY(WindowFixture::waitFor([&] { return held(kChannel, edited).isPinned(); }));
        if (marks)
            QVERIFY(WindowFixture::shows(control(edited, QStringLiteral("pinnedBadge"))));
        if (bar)
            QVERIFY(WindowFixture::waitFor(
                [&] { return control(edited, QStringLiteral("actionPin"))->property("text") == "Desfijar mensaje"; }));

        // Copies its link: only the compact menu offers it.
        if (!bar) {
            QGuiApplication::clipboard()->clear();
            QVERIFY(compactMenuAtPointer(edited, QStringLiteral("compactMenu_enlace")));
            const QString link = deployment().webChatOrigin() + QStringLiteral("/#c=%23orbelnet&m=") + answerId;
            QVERIFY(WindowFixture::waitFor([&] { return QGuiApplication::clipboard()->text() == link; }));
            QVERIFY(WindowFixture::waitFor([&] { return _w->showsText(QStringLiteral("chatSnack"), QStringLiteral("Enlace copiado")); }));
        }
    }

    // The other person's answer gives the own message its thread badge and
    // the answer its preview of what it answers.
    void peerAnswerShowsBadgeAndPreview()
    {
        WindowFixture::scope().read(currentChannelProvider).set(kChannel);
        WindowFixture::scope().read(messageFormatPreferencesProvider).setChannelFormat(MessageFormat::bubble);
        const QString mine = QStringLiteral("¿Empezamos a las seis?");
        const int from = _peer->mark();
        QVERIFY(say(mine));
        // The id the other person's client sees on the line.
        const int at = _peer->waitForLine([&](const QString& l) { return l.endsWith(" :" + mine); },
                                          WindowFixture::kDefaultWaitMs, from);
        QVERIFY2(at >= 0, qPrintable(peerLines()));
        const QRegularExpressionMatch tag = QRegularExpression(QStringLiteral("[@;]msgid=([^; ]+)")).match(_peer->lines.at(at));
        QVERIFY2(tag.hasMatch(), qPrintable(_peer->lines.at(at)));
        const QString id = tag.captured(1);
        const QString answer = QStringLiteral("Mejor a las siete");
        _peer->send("@+draft/reply-msgid=" + id + " PRIVMSG " + kChannel + " :" + answer);

        QQuickItem* badge = control(mine, QStringLiteral("threadBadge"));
        QVERIFY(WindowFixture::shows(badge));
        QVERIFY(_w->showsText(QStringLiteral("threadBadge"), QStringLiteral("1 respuesta")));
        QQuickItem* preview = control(answer, QStringLiteral("replyPreview"));
        QVERIFY(WindowFixture::shows(preview));
        QVERIFY(WindowFixture::waitFor([&] {
            QQuickItem* text = child(rowShowing(answer), QStringLiteral("replyPreviewText"));
            return text && text->property("text").toString().contains(mine);
        }));
    }

    // "Marcar como leído" from "Más opciones" on a private message.
    void markReadShowsTheReceipt()
    {
        WindowFixture::scope().read(messageFormatPreferencesProvider).setPrivateFormat(MessageFormat::bubble);
        const QString text = QStringLiteral("¿Has leído el reglamento?");
        _peer->say(kNick, text);
        QVERIFY(WindowFixture::waitFor([] { return WindowFixture::engine().channel(kPeerNick) != nullptr; }));
        WindowFixture::scope().read(currentChannelProvider).set(kPeerNick);
        QVERIFY(waitRow(text));
        QVERIFY(!WindowFixture::shows(child(rowShowing(text), QStringLiteral("actionPin"))));
        QVERIFY(barChoice(text, QStringLiteral("actionMore"), QStringLiteral("messageOption_marcar_leido")));
        QQuickItem* line = control(text, QStringLiteral("readByLine"));
        QVERIFY(WindowFixture::shows(line));
        QVERIFY(_w->showsText(QStringLiteral("readByLine"), QStringLiteral("Leído por 1 persona")));
    }

    // Three people joining one after another show as one pill.
    void joinsCollapseIntoOnePill()
    {
        WindowFixture::scope().read(currentChannelProvider).set(kChannel);
        for (const QString& nick : { QStringLiteral("ana"), QStringLiteral("leo"), QStringLiteral("eva") }) {
            _joiners.push_back(WindowFixture::connectPeer(_w->ircd(), nick));
            QVERIFY(_joiners.back()->waitFor(QStringLiteral(" 001 "), WindowFixture::kLoginWaitMs));
            _joiners.back()->join(kChannel);
            QVERIFY(_peer->waitForMember(kChannel, nick, WindowFixture::kLoginWaitMs));
        }
        const QString expected = QStringLiteral("y 2 usuarios más se unieron al canal");
        QVERIFY(WindowFixture::waitFor([&] {
            int shown = 0;
            for (QObject* pill : _w->findAll(QStringLiteral("pillText")))
                if (WindowFixture::shows(pill) && pill->property("text").toString() == expected)
                    ++shown;
            return shown == 1;
        }));
        for (QObject* pill : _w->findAll(QStringLiteral("pillSender")))
            if (WindowFixture::shows(pill))
                QVERIFY2(pill->property("text").toString() != QLatin1String("ana"), "an earlier join still shows");
    }
};

WL_TEST_MAIN(TstRowControlsFlow)
#include "tst_row_controls_flow.moc"
