// The login's channel field on a fresh profile, driven as a person does it
// in the real window against a private InspIRCd, with a second person on a
// plain client: a click puts the caret in the field; "Canales disponibles"
// gives the focus back to the field on Escape and takes an unlisted name on
// Enter; the channel typed ("#a") is the one joined and shown, not the
// default one (which the engine joins by itself, beside it).

#include "../../harness/raw_line_client.h"
#include "providers/runtime_providers.h"
#include "services/irc/irc_service.h"
#include "test_env.h"
#include "test_main.h"
#include "window_fixture.h"

#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QtTest/QtTest>

#include <memory>

namespace {

const QString kNick = QStringLiteral("Nube");
const QString kPeerNick = QStringLiteral("Brezo");
const QString kTyped = QStringLiteral("#a");
const QString kDefault = QStringLiteral("#orbelnet");

} // namespace

class TstLoginChannelFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> _w;
    std::unique_ptr<RawLineClient> _peer;

    QString fieldText() const { return _w->find(QStringLiteral("loginChannelField"))->property("text").toString(); }
    bool fieldFocused() const { return _w->item(QStringLiteral("loginChannelField"))->hasActiveFocus(); }
    void type(const QString& text)
    {
        for (const QChar ch : text) {
            const char16_t u = ch.toUpper().unicode();
            QTest::sendKeyEvent(QTest::Click, _w->view(), u < 0x80 ? Qt::Key(u) : Qt::Key_unknown, QString(ch),
                                Qt::NoModifier);
        }
    }

private slots:
    void initTestCase()
    {
        _w = std::make_unique<WindowFixture>();
        WL_REQUIRE_SERVICE(_w->startServer(), qPrintable(_w->errorString()));
        _peer = WindowFixture::connectPeer(_w->ircd(), kPeerNick);
        QVERIFY2(_w->open(), qPrintable(_w->errorString()));
        QVERIFY(_peer->waitFor(QStringLiteral(" 001 "), WindowFixture::kLoginWaitMs));
        _peer->send(QStringLiteral("JOIN ") + kTyped);
        QVERIFY(_peer->waitFor(QStringLiteral(" 366 ")));
    }

    void cleanupTestCase()
    {
        _peer.reset();
        _w.reset();
    }

    void theTypedChannelIsJoined()
    {
        QVERIFY(_w->waitShown(QStringLiteral("loginEnterButton")));
        QVERIFY(_w->typeText(QStringLiteral("loginNickField"), kNick));
        // The fresh profile's start fills in the default channel.
        QVERIFY(_w->waitFor([&] { return fieldText() == kDefault; }));

        // "Canales disponibles" from the arrow: Escape gives the focus back
        // to the field.
        QVERIFY(_w->waitShown(QStringLiteral("loginChannelArrow")));
        QVERIFY(_w->click(QStringLiteral("loginChannelArrow")));
        QVERIFY(_w->waitShown(QStringLiteral("channelDialog")));
        QVERIFY(_w->waitFor([&] { return _w->item(QStringLiteral("channelDialogSearch"))->hasActiveFocus(); }));
        _w->pressKey(Qt::Key_Escape);
        QObject* dialog = _w->find(QStringLiteral("channelDialog"));
        QVERIFY(_w->waitFor([dialog] { return !dialog->property("visible").toBool(); }));
        QVERIFY(_w->waitFor([&] { return fieldFocused(); }));

        // Enter takes a name the directory does not list.
        QVERIFY(_w->click(QStringLiteral("loginChannelArrow")));
        QVERIFY(_w->waitShown(QStringLiteral("channelDialog")));
        QVERIFY(_w->waitFor([&] { return _w->item(QStringLiteral("channelDialogSearch"))->hasActiveFocus(); }));
        type(QStringLiteral("nuevo"));
        _w->pressKey(Qt::Key_Return);
        QVERIFY(_w->waitFor([dialog] { return !dialog->property("visible").toBool(); }));
        QCOMPARE(fieldText(), QStringLiteral("#nuevo"));

        // A click on the field puts the caret in it: what is typed goes in.
        QVERIFY(_w->click(QStringLiteral("loginChannelField")));
        QVERIFY(_w->waitFor([&] { return fieldFocused(); }));
        _w->pressKey(Qt::Key_A, Qt::ControlModifier);
        type(kTyped);
        QCOMPARE(fieldText(), kTyped);
        QVERIFY(!dialog->property("visible").toBool());
        QVERIFY(!_w->screenshot(QStringLiteral("login-channel"), QStringLiteral("typed")).isEmpty());

        const int from = _peer->lines.size();
        QVERIFY(_w->click(QStringLiteral("loginEnterButton")));
        QVERIFY2(_w->acceptEntryConfirmation(), qPrintable(_w->errorString()));
        QVERIFY2(_w->waitForChat(kTyped), qPrintable(_w->errorString()));
        // The second person sees us come into the channel typed.
        const QRegularExpression joined(QStringLiteral("^:%1!\\S+ JOIN :?%2$").arg(kNick, kTyped));
        QVERIFY(_peer->waitForLine([&](const QString& line) { return joined.match(line).hasMatch(); },
                                   WindowFixture::kLoginWaitMs, from)
                >= 0);
        IRCService& engine = WindowFixture::engine();
        QVERIFY(_w->waitFor([&] { return engine.conversations().isJoined(kTyped); }));
        // The engine joins the network's main channel by itself once a
        // session; the screen stays on the channel typed.
        QVERIFY(_w->waitFor([&] { return engine.conversations().isJoined(kDefault); }));
        QVERIFY(_w->waitForChat(kTyped));
        QCOMPARE(WindowFixture::scope().read(currentChannelProvider).state(), std::optional<QString>(kTyped));
        QVERIFY(!_w->screenshot(QStringLiteral("login-channel"), QStringLiteral("joined")).isEmpty());
    }
};

WL_TEST_MAIN(TstLoginChannelFlow)
#include "tst_login_channel_flow.moc"
