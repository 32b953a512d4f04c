// The composer's format toolbar and colour dialog in the real window against
// a private InspIRCd, with a second person on a plain client who sees the
// codes each line carries. The steps run in order on one session.

#include "../../../harness/raw_line_client.h"
#include "test_env.h"
#include "test_main.h"
#include "window_fixture.h"

#include <QQuickItem>
#include <QtTest/QtTest>

#include <memory>

namespace {

const QString kNick = QStringLiteral("Nube");
const QString kPeerNick = QStringLiteral("bob");
const QString kChannel = QStringLiteral("#orbelnet");
const QString kComposer = QStringLiteral("chatComposerInput");
const QString kColorDialog = QStringLiteral("mircColorDialog");

} // namespace

class TstComposerFormatsFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> _w;
    std::unique_ptr<RawLineClient> _peer;

    bool sendTyped(const QString& text)
    {
        return _w->typeText(kComposer, text) && _w->click(QStringLiteral("chatSendButton"));
    }

    bool peerReceives(const QString& text, int from)
    {
        return _peer->waitForPrivmsg(kNick, kChannel, text, WindowFixture::kDefaultWaitMs, from);
    }

    QString peerLines() const
    {
        constexpr int kShown = 8;
        return _peer->lines.mid(std::max<qsizetype>(0, _peer->lines.size() - kShown)).join(QLatin1Char('\n'));
    }

private slots:
    void initTestCase()
    {
        _w = std::make_unique<WindowFixture>();
        WL_REQUIRE_SERVICE(_w->startServer(), qPrintable(_w->errorString()));
        _peer = WindowFixture::connectPeer(_w->ircd(), kPeerNick);
        QVERIFY2(_w->open(), qPrintable(_w->errorString()));
        QVERIFY(_peer->waitFor(QStringLiteral(" 001 "), WindowFixture::kLoginWaitMs));
        const int joined = _peer->mark();
        _peer->join(kChannel);
        QVERIFY(_peer->waitForLine([](const QString& line) { return RawLineClient::command(line) == QLatin1String("366"); },
                                   WindowFixture::kDefaultWaitMs, joined)
                >= 0);
        QVERIFY2(_w->logInAsGuest(kNick, kChannel), qPrintable(_w->errorString()));
        QVERIFY2(_peer->waitForMember(kChannel, kNick, WindowFixture::kLoginWaitMs), qPrintable(peerLines()));
    }

    void cleanupTestCase()
    {
        _peer.reset();
        _w.reset();
    }

    // Bold in the format row, red in "Color mIRC": the line goes out
    // wrapped in both.
    void boldAndRedFromTheToolbar()
    {
        QVERIFY(_w->click(QStringLiteral("composerFormatButton")));
        QVERIFY(_w->waitShown(QStringLiteral("composerFormatToolbar")));
        QVERIFY(_w->click(QStringLiteral("formatBold")));
        QVERIFY(_w->click(QStringLiteral("formatColor")));
        QVERIFY(_w->waitShown(kColorDialog));
        QVERIFY(_w->click(QStringLiteral("mircColor_04")));
        QVERIFY(_w->waitFor([&] { return !_w->isShown(kColorDialog); }));

        const int from = _peer->mark();
        QVERIFY(sendTyped(QStringLiteral("hola")));
        QVERIFY2(peerReceives(QStringLiteral("\x02\x03"
                                             "04hola\x0F"),
                              from),
                 qPrintable(peerLines()));
    }

    // The toggles stay on; from the keyboard, Ctrl+K opens the colour dialog
    // ("Sin color" takes the colour away) and Ctrl+B switches bold off.
    void keyboardTakesThemOff()
    {
        QVERIFY(_w->typeText(kComposer, QString()));
        _w->pressKey(Qt::Key_K, Qt::ControlModifier);
        QVERIFY(_w->waitShown(kColorDialog));
        QVERIFY(_w->click(QStringLiteral("mircColorNone")));
        QVERIFY(_w->waitFor([&] { return !_w->isShown(kColorDialog); }));
        QVERIFY(_w->waitFor([&] { return _w->item(kComposer)->hasActiveFocus(); }));
        _w->pressKey(Qt::Key_B, Qt::ControlModifier);

        const int from = _peer->mark();
        QVERIFY(sendTyped(QStringLiteral("adiós")));
        QVERIFY2(peerReceives(QStringLiteral("adiós"), from), qPrintable(peerLines()));
    }
};

WL_TEST_MAIN(TstComposerFormatsFlow)
#include "tst_composer_formats_flow.moc"
