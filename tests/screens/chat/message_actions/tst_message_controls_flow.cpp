// The per-message controls in the real window against a private InspIRCd,
// with a second person on a plain client that asked for client tags: the
// action bar over a row reacts and pins (the other person sees both, and a
// second tap undoes each), marks a private message as read, and the
// compact menu copies a message's text and link.

#include "../../../harness/raw_line_client.h"
#include "config/deployment_settings.h"
#include "models/irc_message.h"
#include "providers/runtime_providers.h"
#include "screens/chat/chat_screen_state.h"
#include "screens/chat/timeline/message_list_rows.h"
#include "services/irc/irc_service.h"
#include "test_env.h"
#include "test_main.h"
#include "window_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest/QtTest>

#include <memory>

namespace {

const QString kNick = QStringLiteral("Nube");
// markReadInPrivate spells this nick out as the literal "bob", both as the conversation key and as
// the current channel, so a change here has to be made there too.
const QString kPeerNick = QStringLiteral("bob");
// The link expected in compactMenuCopies contains this name already percent-encoded, as
// %23orbelnet, so the two must change together.
const QString kChannel = QStringLiteral("#orbelnet");

// The controls laid over the message list, as a row will hold them.
const QByteArray kStage = "import QtQuick\n"
                          "import Wyrmlight\n"
                          "import Wyrmlight.Chat\n"
                          "import Wyrmlight.Timeline\n"
                          "Rectangle {\n"
                          "    property alias controls: bar.controls\n"
                          "    property alias row: bar.row\n"
                          "    color: Theme.surface\n"
                          "    width: 520; height: bar.implicitHeight + 16\n"
                          "    MessageActionBar { id: bar; objectName: \"stageActionBar\"; x: 12; y: 4 }\n"
                          "    CompactMessageMenu { objectName: \"stageCompactMenu\"; controls: bar.controls }\n"
                          "}\n";

} // namespace

// The tests share one window, one peer connection and one stage, and run in the order they are
// declared. Each one has the peer say a line, points the stage at its row, clicks a control, then
// checks up to three places: the engine's copy of the message, the raw lines the peer received,
// and the window itself. Messages are found by their text, so a text must stay unique within its
// conversation.
class TstMessageControlsFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> _w;
    std::unique_ptr<RawLineClient> _peer;
    // Built by the first stageFor() call and reused by later tests. This pointer owns it; the
    // window's content item is only its visual parent.
    std::unique_ptr<QQuickItem> _stage;

    // The tail of what the peer received, used as the failure message. The max() keeps the start
    // index from going negative: with 3 lines, 3 - 8 becomes 0 and all three are shown.
    QString peerLines() const
    {
        constexpr int kShown = 8;
        return _peer->lines.mid(std::max<qsizetype>(0, _peer->lines.size() - kShown)).join(QLatin1Char('\n'));
    }

    ChatScreenState* chat() const
    {
        QObject* screen = _w->find(QStringLiteral("chatScreen"));
        return screen ? qobject_cast<ChatScreenState*>(screen->property("controller").value<QObject*>()) : nullptr;
    }

    // Searches the list now on display, so the result depends on the current conversation. The
    // first match wins, and a row number can go stale once more lines arrive, which is why callers
    // ask again instead of keeping it.
    int rowOf(const QString& text) const
    {
        const MessageListRows& rows = *chat()->messageArea()->rows();
        for (int r = 0; r < rows.rowCount(); ++r)
            if (rows.messageAtRow(r)->message() == text)
                return r;
        return -1;
    }

    // The stage over the list with the controls of the row showing `text`.
    bool stageFor(const QString& text)
    {
        if (!WindowFixture::waitFor([&] { return rowOf(text) >= 0; }))
            return false;
        // The component can go out of scope after create(); the item it made lives on in _stage.
        // Only the row changes on later calls, while the controls object is set this once.
        if (!_stage) {
            QQmlComponent component(_w->view()->engine());
            component.setData(kStage, QUrl(QStringLiteral("qrc:/stage/MessageActionsFlow.qml")));
            _stage.reset(qobject_cast<QQuickItem*>(component.create()));
            if (!_stage) {
                qWarning() << component.errorString();
                return false;
            }
            // Without a visual parent inside the window the stage would not be drawn and could not
            // receive clicks.
            _stage->setParentItem(_w->view()->contentItem());
            _stage->setPosition(QPointF(280, 160));
            _stage->setProperty("controls", QVariant::fromValue<QObject*>(chat()->rowActions()));
        }
        _stage->setProperty("row", rowOf(text));
        return true;
    }

    // Searched through the items: repeaters' delegates are not QObject
    // children of the stage.
    static QQuickItem* itemNamed(QQuickItem* root, const QString& objectName)
    {
        if (!root)
            return nullptr;
        // Depth first: a child is compared, then its whole subtree, before the next sibling. The
        // root's own name is not compared.
        for (QQuickItem* c : root->childItems()) {
            if (c->objectName() == objectName)
                return c;
            if (QQuickItem* found = itemNamed(c, objectName))
                return found;
        }
        return nullptr;
    }
    QQuickItem* stageItem(const QString& objectName) const { return itemNamed(_stage.get(), objectName); }

    // Reads the engine's message, not the row, and returns a copy that does not follow later
    // changes; tests call it again inside each wait. The conversation must already exist, since
    // the channel pointer is used unchecked.
    IRCMessage held(const QString& key, const QString& text) const
    {
        for (const IRCMessage& m : WindowFixture::engine().channel(key)->messages())
            if (m.message() == text)
                return m;
        // A text that is not found gives a default-constructed message instead of a failure, so
        // callers first wait until the line is in the list.
        return IRCMessage();
    }

    // Opens a menu of the bar and chooses the item named `item`.
    bool choose(const QString& button, const QString& menu, const QString& item)
    {
        if (!_w->click(stageItem(button)))
            return false;
        // The menu is a popup, not a visual child of the stage, so it is looked up as a QObject
        // child instead of through itemNamed().
        QObject* m = _stage->findChild<QObject*>(menu);
        if (!m || !WindowFixture::waitFor([m] { return m->property("opened").toBool(); }))
            return false;
        QQuickItem* entry = nullptr;
        // An entry can exist before it is laid out, and with zero width there is nothing to click.
        // If none turns up, entry stays null and the return below gives false.
        WindowFixture::waitFor([&] {
            entry = _w->item(item);
            return entry && entry->isVisible() && entry->width() > 0;
        });
        // Waiting for the menu to be gone keeps an open popup from catching the caller's next
        // click.
        return entry && _w->click(entry)
            && WindowFixture::waitFor([m] { return !m->property("visible").toBool(); });
    }

private slots:
    void initTestCase()
    {
        _w = std::make_unique<WindowFixture>();
        WL_REQUIRE_SERVICE(_w->startServer(), qPrintable(_w->errorString()));
        // Servers pass client-only tags just to clients that negotiated message-tags; without it
        // the peer would never see the reaction and pin tags.
        _peer = WindowFixture::connectPeer(_w->ircd(), kPeerNick, { QStringLiteral("message-tags") });
        QVERIFY2(_w->open(), qPrintable(_w->errorString()));
        // Numeric 001 marks the end of registration, and a JOIN sent before that would be refused.
        QVERIFY(_peer->waitFor(QStringLiteral(" 001 "), WindowFixture::kLoginWaitMs));
        _peer->join(kChannel);
        QVERIFY2(_w->logInAsGuest(kNick, kChannel), qPrintable(_w->errorString()));
        // Both sides must be in the channel before a test starts, or the first lines said would
        // miss one of them.
        QVERIFY2(_peer->waitForMember(kChannel, kNick, WindowFixture::kLoginWaitMs), qPrintable(peerLines()));
        QVERIFY(chat());
    }

    void cleanupTestCase()
    {
        // The stage goes before the window, whose QML engine created it and whose content item it
        // hangs from.
        _stage.reset();
        _peer.reset();
        _w.reset();
    }

    // The bar's reaction and pin reach the other person; a second tap on
    // the pill and on the pin undoes them.
    void reactAndPinFromTheBar()
    {
        _peer->say(kChannel, QStringLiteral("¿Alguien para el concierto?"));
        // A second message that nobody touches, to show that the reaction and the pin land on the
        // chosen row alone.
        _peer->say(kChannel, QStringLiteral("Es el sábado"));
        QVERIFY(stageFor(QStringLiteral("¿Alguien para el concierto?")));
        QVERIFY(WindowFixture::waitFor([&] { return rowOf(QStringLiteral("Es el sábado")) >= 0; }));
        // The second line may have shifted the rows since stageFor() ran, so the row is looked up
        // again.
        _stage->setProperty("row", rowOf(QStringLiteral("¿Alguien para el concierto?")));
        const int from = int(_peer->lines.size());

        QVERIFY(choose(QStringLiteral("actionReact"), QStringLiteral("actionReactMenu"), QStringLiteral("actionReactEmoji_5")));
        // Read once, without a wait: the reaction must already be held locally when the menu has
        // closed. This copy also supplies the message id for the pin and unpin checks below.
        const IRCMessage reacted = held(kChannel, QStringLiteral("¿Alguien para el concierto?"));
        QCOMPARE(reacted.reactionUsers().value(QStringLiteral("🔥")), QStringList { kNick });
        QVERIFY(held(kChannel, QStringLiteral("Es el sábado")).reactionUsers().isEmpty());
        QVERIFY2(_peer->waitFor(QStringLiteral("+reaction=🔥;+draft/reply-msgid=") + *reacted.messageId()), qPrintable(peerLines()));
        QQuickItem* pill = nullptr;
        QVERIFY(WindowFixture::waitFor([&] {
            pill = stageItem(QStringLiteral("reactionPill_0"));
            return pill && pill->isVisible();
        }));
        QVERIFY(_w->click(pill));
        QVERIFY(WindowFixture::waitFor(
            [&] { return held(kChannel, QStringLiteral("¿Alguien para el concierto?")).reactionUsers().isEmpty(); }));
        QVERIFY2(_peer->waitFor(QStringLiteral("+draft/unreact=🔥")), qPrintable(peerLines()));

        QVERIFY(_w->click(stageItem(QStringLiteral("actionPin"))));
        QVERIFY(WindowFixture::waitFor([&] { return held(kChannel, QStringLiteral("¿Alguien para el concierto?")).isPinned(); }));
        QVERIFY(!held(kChannel, QStringLiteral("Es el sábado")).isPinned());
        QVERIFY2(_peer->waitFor(QStringLiteral("+orbelnet/pin=") + *reacted.messageId()), qPrintable(peerLines()));
        // The second tap undoes the pin only if the button has already switched to its unpin
        // state, so its label is awaited before clicking.
        QVERIFY(WindowFixture::waitFor([&] { return stageItem(QStringLiteral("actionPin"))->property("text") == "Desfijar mensaje"; }));
        QVERIFY(_w->click(stageItem(QStringLiteral("actionPin"))));
        QVERIFY(WindowFixture::waitFor([&] { return !held(kChannel, QStringLiteral("¿Alguien para el concierto?")).isPinned(); }));
        QVERIFY2(_peer->waitFor(QStringLiteral("+orbelnet/unpin=") + *reacted.messageId()), qPrintable(peerLines()));
        QVERIFY(_peer->lines.size() > from);
    }

    // The compact menu copies the text and the link of a message.
    void compactMenuCopies_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("snack");
        QTest::newRow("copiar") << "compactMenu_copiar"
                                << "Mensaje copiado";
        QTest::newRow("enlace") << "compactMenu_enlace"
                                << "Enlace copiado";
    }
    void compactMenuCopies()
    {
        QFETCH(QString, item);
        QFETCH(QString, snack);
        const QString text = QStringLiteral("Copia esto, por favor");
        // The test runs once per data row. The second run finds the line already there; saying it
        // again would leave two messages with the same text.
        if (rowOf(text) < 0)
            _peer->say(kChannel, text);
        QVERIFY(stageFor(text));
        // Emptied so that text left by an earlier copy cannot satisfy the check below.
        QGuiApplication::clipboard()->clear();
        QObject* menu = _stage->findChild<QObject*>(QStringLiteral("stageCompactMenu"));
        QVERIFY(menu);
        QMetaObject::invokeMethod(menu, "openFor", Q_ARG(QVariant, rowOf(text)), Q_ARG(QVariant, 0.0), Q_ARG(QVariant, 0.0),
                                  Q_ARG(QVariant, false));
        QVERIFY(WindowFixture::waitFor([menu] { return menu->property("opened").toBool(); }));
        QCOMPARE(menu->property("windowX").toReal(), 100.0);
        QCOMPARE(menu->property("windowY").toReal(), 200.0);
        QQuickItem* entry = nullptr;
        QVERIFY(WindowFixture::waitFor([&] {
            entry = _w->item(item);
            return entry && entry->isVisible() && entry->width() > 0;
        }));
        QVERIFY(_w->click(entry));
        const IRCMessage message = held(kChannel, text);
        // The item name selects the expectation: compactMenu_copiar expects the bare text,
        // compactMenu_enlace the link. For a message id of abc the link ends in
        // /#c=%23orbelnet&m=abc, with the channel's # encoded as %23.
        const QString expected = item.endsWith(QLatin1String("copiar"))
            ? text
            : deployment().webChatOrigin() + QStringLiteral("/#c=%23orbelnet&m=") + *message.messageId();
        QVERIFY(WindowFixture::waitFor([&] { return QGuiApplication::clipboard()->text() == expected; }));
        QVERIFY(WindowFixture::waitFor([&] {
            const QObject* bar = _w->find(QStringLiteral("chatSnack"));
            return bar && bar->property("text").toString() == snack;
        }));
    }

    // "Marcar como leído" in a private conversation marks the message read
    // by the own nick.
    void markReadInPrivate()
    {
        // Addressed to the nick instead of the channel, so the engine files it under the sender,
        // "bob".
        _peer->say(kNick, QStringLiteral("¿Me has leído?"));
        ChatScreenState* c = chat();
        QVERIFY(WindowFixture::waitFor([] { return WindowFixture::engine().channel(QStringLiteral("bob")) != nullptr; }));
        // Switches the list to the private conversation, which rowOf() needs in order to find the
        // line. It is not switched back, so a channel test added after this one would have to
        // select the channel itself.
        WindowFixture::scope().read(currentChannelProvider).set(QStringLiteral("bob"));
        QVERIFY(stageFor(QStringLiteral("¿Me has leído?")));
        // Pinning is not offered in a private conversation. The check retries because the bar may
        // take a moment to follow the switch.
        QTRY_VERIFY(!stageItem(QStringLiteral("actionPin"))->isVisible());
        QVERIFY(choose(QStringLiteral("actionMore"), QStringLiteral("actionMoreMenu"), QStringLiteral("messageOption_marcar_leido")));
        QVERIFY(WindowFixture::waitFor(
            [&] { return held(QStringLiteral("bob"), QStringLiteral("¿Me has leído?")).readBy().contains(kNick); }));
        QVERIFY(c);
    }
};

WL_TEST_MAIN(TstMessageControlsFlow)
#include "tst_message_controls_flow.moc"
