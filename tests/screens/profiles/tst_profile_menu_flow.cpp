// The own-profile menu and the profile page as a person uses them, in the
// real window against InspIRCd with a second person on a plain client. A
// tap on the own avatar in the header opens the menu; "Cambiar Nick"
// changes the nick, which the server confirms and the second person sees.
// Then the user menu's "Ver perfil" on the second person pushes the profile
// page, whose "Mensaje Privado" opens the private conversation; the main
// menu's "Mi Perfil" opens the menu again.

#include "../../harness/raw_line_client.h"
#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "services/irc/irc_service.h"
#include "test_env.h"
#include "test_main.h"
#include "window_fixture.h"

#include <QQuickItem>
#include <QtTest/QtTest>

#include <memory>

namespace {

const QString kNick = QStringLiteral("Alondra");
const QString kNewNick = QStringLiteral("Alondra_2");
const QString kPeerNick = QStringLiteral("Brezo");
const QString kChannel = QStringLiteral("#orbelnet");

} // namespace

class TstProfileMenuFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> _w;
    std::unique_ptr<RawLineClient> _peer;

    QString snackText() const
    {
        const QObject* snack = _w->find(QStringLiteral("chatSnack"));
        return snack && WindowFixture::shows(snack) ? snack->property("text").toString() : QString();
    }
    QString peerLines() const { return _peer->lines.mid(std::max<qsizetype>(0, _peer->lines.size() - 8)).join(u'\n'); }

private slots:
    void initTestCase()
    {
        _w = std::make_unique<WindowFixture>();
        WL_REQUIRE_SERVICE(_w->startServer(), qPrintable(_w->errorString()));
        _peer = WindowFixture::connectPeer(_w->ircd(), kPeerNick);
        QVERIFY2(_w->open(), qPrintable(_w->errorString()));
        QVERIFY2(_w->logInAsGuest(kNick, kChannel, _w->ircd().host()), qPrintable(_w->errorString()));
        QVERIFY2(_peer->waitFor(QStringLiteral(" 001 "), WindowFixture::kLoginWaitMs), qPrintable(peerLines()));
        _peer->join(kChannel);
        QVERIFY2(_w->waitShown(QStringLiteral("userRow_") + kPeerNick), "the second person never showed in the user list");
    }

    void cleanupTestCase()
    {
        _peer.reset();
        _w.reset();
    }

    // The header's own avatar opens the menu; its nick dialog changes the
    // nick on the server.
    void headerAvatarOpensTheMenuAndTheNickChanges()
    {
        QVERIFY2(WindowFixture::engine().isRegistered(), "needs the login");
        QVERIFY(_w->click(QStringLiteral("chatHeaderAvatar")));
        QVERIFY2(_w->waitShown(QStringLiteral("profileConfigMenu")), "a tap on the own avatar opened no menu");
        QVERIFY(_w->waitFor([&] { return _w->showsText(QStringLiteral("profileConfigMenuNick"), kNick); }));
        QVERIFY(_w->waitShown(QStringLiteral("profileMenuEntry_nick")));
        QVERIFY(!_w->screenshot(QStringLiteral("profile-menu-flow"), QStringLiteral("menu")).isEmpty());

        QVERIFY(_w->click(QStringLiteral("profileMenuEntry_nick")));
        QVERIFY(_w->waitFor([&] { return !_w->isShown(QStringLiteral("profileConfigMenu")); }));
        QVERIFY2(_w->waitShown(QStringLiteral("profileNickField")), "\"Cambiar Nick\" opened no dialog");
        QCOMPARE(_w->find(QStringLiteral("profileNickField"))->property("text").toString(), kNick);
        QVERIFY(_w->typeText(QStringLiteral("profileNickField"), kNewNick));
        const int from = _peer->mark();
        QVERIFY(_w->click(QStringLiteral("profileNickConfirm")));
        QVERIFY(_w->waitFor([&] { return !_w->isShown(QStringLiteral("profileNickDialog")); }));
        // The server confirms: the engine and the second person know the new nick.
        QVERIFY2(_w->waitFor([&] { return WindowFixture::engine().currentNick() == kNewNick; }), qPrintable(snackText()));
        QVERIFY2(_peer->waitForLine([](const QString& l) { return l.contains(QLatin1String(" NICK ")) && l.contains(kNewNick); },
                                    WindowFixture::kDefaultWaitMs, from)
                     >= 0,
                 qPrintable(peerLines()));
        QVERIFY(_w->waitFor([&] { return snackText() == QStringLiteral("Nick cambiado a ") + kNewNick; }));
    }

    // "Ver perfil" on the second person pushes the profile page; its
    // "Mensaje Privado" leaves it for the private conversation.
    void profilePageOpensThePrivateConversation()
    {
        QVERIFY2(WindowFixture::engine().currentNick() == kNewNick, "needs the nick change of the previous step");
        // The nick dialog's fade may still take the first tap.
        QVERIFY2(_w->waitFor([&] {
            return _w->isShown(QStringLiteral("userMenuSheet"))
                || (_w->click(QStringLiteral("userRow_") + kPeerNick)
                    && _w->waitShown(QStringLiteral("userMenuSheet"), 1000));
        }),
                 "a tap on the nick opened no user menu");
        QVERIFY(_w->waitShown(QStringLiteral("userMenuRow_viewProfile")));
        QVERIFY(_w->click(QStringLiteral("userMenuRow_viewProfile")));
        QVERIFY2(_w->waitShown(QStringLiteral("userProfileScreen")), "\"Ver perfil\" pushed no profile page");
        QVERIFY(_w->waitFor([&] { return _w->showsText(QStringLiteral("userProfileTitle"), kPeerNick); }));
        QVERIFY2(_w->waitShown(QStringLiteral("userProfilePrivateMessage"), WindowFixture::kLoginWaitMs),
                 "the profile page never showed \"Mensaje Privado\"");
        QVERIFY(!_w->screenshot(QStringLiteral("profile-menu-flow"), QStringLiteral("profile-page")).isEmpty());

        QVERIFY(_w->click(QStringLiteral("userProfilePrivateMessage")));
        QVERIFY2(_w->waitFor([&] { return _w->find(QStringLiteral("userProfileScreen")) == nullptr
                                       || !_w->isShown(QStringLiteral("userProfileScreen")); }),
                 "the profile page stayed");
        QVERIFY2(_w->waitFor([&] {
            const std::optional<QString>& current = WindowFixture::scope().read(currentChannelProvider).state();
            return current && current->compare(kPeerNick, Qt::CaseInsensitive) == 0;
        }),
                 "the private conversation did not open");
        QVERIFY(_w->waitShown(QStringLiteral("chatScreen")));
        QVERIFY(!_w->screenshot(QStringLiteral("profile-menu-flow"), QStringLiteral("private")).isEmpty());
    }

    // The main menu's "Mi Perfil" opens the menu about the own (new) nick.
    void mainMenuOpensTheMenu()
    {
        QVERIFY(_w->click(QStringLiteral("chatMenuButton")));
        QVERIFY(_w->waitShown(QStringLiteral("chatMenuItem_profile")));
        QVERIFY(_w->click(QStringLiteral("chatMenuItem_profile")));
        QVERIFY2(_w->waitShown(QStringLiteral("profileConfigMenu")), "\"Mi Perfil\" opened no menu");
        QVERIFY(_w->waitFor([&] { return _w->showsText(QStringLiteral("profileConfigMenuNick"), kNewNick); }));
        QVERIFY(_w->click(QStringLiteral("profileConfigMenuClose")));
        QVERIFY(_w->waitFor([&] { return !_w->isShown(QStringLiteral("profileConfigMenu")); }));
    }
};

WL_TEST_MAIN(TstProfileMenuFlow)
#include "tst_profile_menu_flow.moc"
