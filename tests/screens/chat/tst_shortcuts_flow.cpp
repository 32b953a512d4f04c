// The chat screen's keyboard shortcuts in the real window against a private
// InspIRCd, with a second person on a plain client who sees the JOIN and
// the PART they put on the wire. The steps run in order on one session.

#include "../../harness/raw_line_client.h"
#include "screens/chat/chat_screen_controller.h"
#include "services/irc/irc_service.h"
#include "test_env.h"
#include "window_fixture.h"

#include <QQuickItem>
#include <QtTest/QtTest>

#include <memory>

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

QTEST_MAIN(TstShortcutsFlow)
#include "tst_shortcuts_flow.moc"
