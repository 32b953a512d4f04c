// The chat screen's keyboard shortcuts in the real window against a private
// InspIRCd, with a second person on a plain client who sees the JOIN and
// the PART they put on the wire, and whose line the search finds. The steps
// run in order on one session.

#include "../../harness/raw_line_client.h"
#include "providers/conversation_list_providers.h"
#include "providers/messages_provider.h"
#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "screens/chat/chat_screen_state.h"
#include "services/irc/irc_service.h"
#include "test_env.h"
#include "test_main.h"
#include "window_fixture.h"

#include <QQuickItem>
#include <QtTest/QtTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace {

const QString kNick = QStringLiteral("Nube");
const QString kPeerNick = QStringLiteral("bob");
const QString kChannel = QStringLiteral("#orbelnet");
const QString kOther = QStringLiteral("#x");

} // namespace

class TstShortcutsFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> _w;
    std::unique_ptr<RawLineClient> _peer;

    bool peerSees(const QString& command, const QString& text, int from)
    {
        return _peer->waitForLine(
                   [&](const QString& line) { return RawLineClient::isFrom(line, kNick, command) && line.contains(text); },
                   WindowFixture::kDefaultWaitMs, from)
            >= 0;
    }

    // Shows the second channel as a person does: a click on its entry, and
    // another when the first landed while the list was still moving (the
    // peer's join re-sorts it on a busy machine).
    bool showOther()
    {
        const QString entry = QStringLiteral("channelEntry_") + kOther;
        constexpr int kPerClickMs = 3000;
        for (int attempt = 0; attempt < 4; ++attempt) {
            if (_w->click(entry) && _w->waitForChat(kOther, kPerClickMs))
                return true;
        }
        return _w->waitForChat(kOther, kPerClickMs);
    }

    QString peerLines() const
    {
        constexpr int kShown = 8;
        return _peer->lines.mid(std::max<qsizetype>(0, _peer->lines.size() - kShown)).join(QLatin1Char('\n'));
    }

    // The focus leaves the composer for the rest of the chat screen, as a
    // click beside the line to type leaves it.
    bool focusAwayFromComposer()
    {
        auto* frame = qobject_cast<QQuickItem*>(_w->find(QStringLiteral("chatFrame")));
        if (!frame)
            return false;
        frame->forceActiveFocus();
        return WindowFixture::waitFor([frame] { return frame->hasActiveFocus(); });
    }

    ChatScreenState* chat() const
    {
        QObject* screen = _w->find(QStringLiteral("chatScreen"));
        return screen ? qobject_cast<ChatScreenState*>(screen->property("controller").value<QObject*>()) : nullptr;
    }

    // The message the engine holds for `text`, once it has arrived.
    std::optional<IRCMessage> heldMessage(const QString& text) const
    {
        for (const IRCMessage& message : WindowFixture::scope().read(messagesProvider).state()) {
            if (message.message() == text)
                return message;
        }
        return std::nullopt;
    }

    // The message list draws the row showing `text` as the jumped-to one.
    bool drawsJumpedTo(const QString& text) const
    {
        QQuickItem* list = _w->item(QStringLiteral("chatMessageList"));
        if (!list)
            return false;
        const std::function<bool(QQuickItem*)> showsText = [&](QQuickItem* item) {
            if (item->isVisible() && item->property("text").toString().contains(text))
                return true;
            const QList<QQuickItem*> children = item->childItems();
            return std::any_of(children.begin(), children.end(), showsText);
        };
        const std::function<bool(QQuickItem*)> jumpedRow = [&](QQuickItem* item) {
            if (item->property("jumpedTo").toBool() && WindowFixture::shows(item) && showsText(item))
                return true;
            const QList<QQuickItem*> children = item->childItems();
            return std::any_of(children.begin(), children.end(), jumpedRow);
        };
        return jumpedRow(list);
    }

private slots:
    void initTestCase()
    {
        _w = std::make_unique<WindowFixture>();
        WL_REQUIRE_SERVICE(_w->startServer(), qPrintable(_w->errorString()));
        _peer = WindowFixture::connectPeer(_w->ircd(), kPeerNick);
        QVERIFY2(_w->open(), qPrintable(_w->errorString()));
        QVERIFY(_peer->waitFor(QStringLiteral(" 001 "), WindowFixture::kLoginWaitMs));
        _peer->join(kChannel);
        _peer->join(kOther);
        QVERIFY2(_w->logInAsGuest(kNick, kChannel), qPrintable(_w->errorString()));
        QVERIFY2(_peer->waitForMember(kChannel, kNick, WindowFixture::kLoginWaitMs), qPrintable(peerLines()));
    }

    void cleanupTestCase()
    {
        _peer.reset();
        _w.reset();
    }

    // In the composer Ctrl+K is the colour dialog; elsewhere it is
    // "Unirse a canal", whose channel the second person sees joined.
    void ctrlKJoinsAChannel()
    {
        QVERIFY(_w->typeText(QStringLiteral("chatComposerInput"), QString()));
        _w->pressKey(Qt::Key_K, Qt::ControlModifier);
        QVERIFY(_w->waitShown(QStringLiteral("mircColorDialog")));
        QVERIFY(!_w->isShown(QStringLiteral("joinChannelDialog")));
        _w->pressKey(Qt::Key_Escape);
        QVERIFY(WindowFixture::waitFor([this] { return !_w->isShown(QStringLiteral("mircColorDialog")); }));

        QVERIFY(focusAwayFromComposer());
        const int from = _peer->mark();
        _w->pressKey(Qt::Key_K, Qt::ControlModifier);
        QVERIFY(_w->waitShown(QStringLiteral("joinChannelDialog")));
        QVERIFY(_w->typeText(QStringLiteral("joinChannelNameField"), QStringLiteral("x")));
        _w->pressKey(Qt::Key_Return);
        QVERIFY2(peerSees(QStringLiteral("JOIN"), kOther, from), qPrintable(peerLines()));
        QVERIFY(_w->waitShown(QStringLiteral("channelEntry_") + kOther));
        QVERIFY(WindowFixture::waitFor([this] { return !_w->isShown(QStringLiteral("joinChannelDialog")); }));
    }

    // The second person writes in the channel not on screen; Ctrl+F from
    // the composer opens the search, a word of the line finds it and Enter
    // closes the search and shows that channel with the line highlighted.
    void ctrlFFindsALineAndJumpsToIt()
    {
        QVERIFY2(showOther(), qPrintable(_w->errorString()));
        const QString line = QStringLiteral("el faro se enciende al anochecer");
        _peer->say(kChannel, line);
        QVERIFY(WindowFixture::waitFor([&] { return heldMessage(line).has_value(); }));
        const IRCMessage said = *heldMessage(line);
        QCOMPARE(said.channel().toLower(), kChannel);

        QVERIFY(_w->typeText(QStringLiteral("chatComposerInput"), QString()));
        _w->pressKey(Qt::Key_F, Qt::ControlModifier);
        QVERIFY(_w->waitShown(QStringLiteral("messageSearchDialog")));
        QVERIFY(_w->typeText(QStringLiteral("searchQueryField"), QStringLiteral("faro")));
        QVERIFY(_w->waitShown(QStringLiteral("searchResultList")));
        QVERIFY(WindowFixture::waitFor([this] { return _w->showsText(QStringLiteral("searchResultList"), QStringLiteral("anochecer")); }));
        _w->pressKey(Qt::Key_Return);

        QVERIFY(WindowFixture::waitFor([this] { return !_w->isShown(QStringLiteral("messageSearchDialog")); }));
        QVERIFY2(_w->waitForChat(kChannel, WindowFixture::kDefaultWaitMs), qPrintable(_w->errorString()));
        QCOMPARE(WindowFixture::scope().read(currentChannelProvider).state().value_or(QString()).toLower(), kChannel);
        ChatScreenState* screen = chat();
        QVERIFY(screen);
        QVERIFY(!screen->searchDialogOpen());
        QCOMPARE(screen->deepLinkTarget(), FavoriteMessagesNotifier::keyFor(said));
        QVERIFY(screen->deepLinkHighlight());
        QVERIFY(WindowFixture::waitFor([&] { return drawsJumpedTo(line); }));
    }

    // Ctrl+W from the composer leaves the channel on screen; the second
    // person sees the PART and the entry goes.
    void ctrlWPartsIt()
    {
        QVERIFY(_w->click(QStringLiteral("channelEntry_") + kOther));
        QVERIFY(_w->typeText(QStringLiteral("chatComposerInput"), QString()));
        const int from = _peer->mark();
        _w->pressKey(Qt::Key_W, Qt::ControlModifier);
        QVERIFY2(peerSees(QStringLiteral("PART"), kOther, from), qPrintable(peerLines()));
        QVERIFY(WindowFixture::waitFor([this] { return !_w->isShown(QStringLiteral("channelEntry_") + kOther); }));
    }
};

WL_TEST_MAIN(TstShortcutsFlow)
#include "tst_shortcuts_flow.moc"
