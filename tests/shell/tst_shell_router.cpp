// The shell routes each request by its type to the one handler registered
// for it, and answers a request nobody handles with "No disponible
// todavía" without reaching any feature.

#include "shell/requests/shell_requests.h"
#include "shell/requests/shell_router.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QStringList>
#include <QTest>

#include <functional>

namespace {

// One row: registers a recording handler for its type on `router`, then
// asks for it once.
using Ask = std::function<void(shell::Router& router, QObject* owner, QStringList& reached)>;

// Hides the request's type inside a closure, so that rows for different types fit one table
// column. The request is copied into the closure; the name is kept as a pointer and has to outlive
// the row, which the literal from WL_ROW does.
template <typename R>
Ask askFor(R request, const char* name)
{
    return [request, name](shell::Router& router, QObject* owner, QStringList& reached) {
        // The handler stays in the router and writes to `reached` by reference, so the list must
        // live as long as requests can be made. Returning true marks the request as answered.
        router.handle<R>(owner, [&reached, name](const R&) {
            reached << QString::fromLatin1(name);
            return true;
        });
        // A failure here returns from this lambda alone: it is recorded, and the calling test
        // still goes on to its own comparisons.
        QVERIFY(router.request(request));
    };
}

} // namespace

// Lets QtTest store an Ask in a data column and fetch it back. The macro specialises a Qt
// template, so it stands at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Ask)

class TstShellRouter : public QObject {
    Q_OBJECT
private slots:
    void eachRequestReachesItsHandler_data()
    {
        QTest::addColumn<Ask>("ask");
// The type's name serves twice, as the row's tag and as the text the handler records, which is how
// the test can compare them. WL_ROW(OpenWhois, QStringLiteral("ana")) makes the row "OpenWhois"
// asking for shell::OpenWhois { "ana" }; a type without arguments gets empty braces.
#define WL_ROW(Type, ...) QTest::newRow(#Type) << askFor(shell::Type { __VA_ARGS__ }, #Type)
        // The field values decide nothing in this test, because the recording handler ignores its
        // argument. They have to fit the type's fields in order and type, or the row does not
        // compile.
        WL_ROW(ShowSnack, QStringLiteral("hola"), 1000, QString(), QString());
        WL_ROW(ShowToast, QStringLiteral("hola"), 1000);
        WL_ROW(JoinChannel, QStringLiteral("#sala"));
        WL_ROW(OpenPrivateConversation, QStringLiteral("ana"));
        WL_ROW(ReplaceComposerText, QStringLiteral("/msg NickServ"));
        WL_ROW(StartVoiceMessage);
        WL_ROW(OpenGiftPicker, QStringLiteral("ana"));
        WL_ROW(CloseGiftPicker);
        WL_ROW(ConfirmClearChannelHistory, QStringLiteral("#sala"));
        WL_ROW(OpenSupportCentre);
        WL_ROW(OpenConnectionDebug, QStringList { QStringLiteral("[10:00:00] :srv 001 ana :Hola") });
        WL_ROW(OpenUserProfile, QStringLiteral("ana"));
        WL_ROW(OpenUserMenu, QStringLiteral("ana"));
        WL_ROW(OpenWhois, QStringLiteral("ana"));
        WL_ROW(OpenNamesResults, QStringLiteral("#sala"));
        WL_ROW(OpenListResults, QStringLiteral("*juego*"));
        WL_ROW(OpenWhoResults, QStringLiteral("#sala"));
        WL_ROW(OpenChannelList);
        WL_ROW(OpenChannelModes, QStringLiteral("#sala"));
        WL_ROW(OpenBanList, QStringLiteral("#sala"));
        WL_ROW(OpenClearPrivateHistory, QStringLiteral("ana"));
        WL_ROW(OpenChannelSettingsMenu, QStringLiteral("#sala"));
        WL_ROW(OpenNickIdentify);
        WL_ROW(OpenNickRegistration);
        WL_ROW(OpenServicesMenu);
        WL_ROW(OpenAdvancedSettings);
        WL_ROW(OpenVirtualIp);
        WL_ROW(OpenChannelRegistration);
        WL_ROW(OpenRecoverNick);
        WL_ROW(OpenModerationTemplates, QStringLiteral("#sala"));
        WL_ROW(OpenChannelInsights, QStringLiteral("#sala"));
        WL_ROW(OpenMultisala, QStringLiteral("#sala"));
        WL_ROW(NoticeIncomingLine);
        WL_ROW(TakeIncomingLine);
        WL_ROW(ServerConnected);
        WL_ROW(OpenIrcOpMenu);
        WL_ROW(OpenOperDialog, QStringLiteral("oper"));
        WL_ROW(OpenIrcOpResults, QStringLiteral("LINKS"));
        WL_ROW(OpenProfileMenu, QStringLiteral("yo"));
        WL_ROW(StartCall, QStringLiteral("sala"), QStringLiteral("ana"));
        WL_ROW(StartChannelConference);
        WL_ROW(StartPrivateVideoCall, QStringLiteral("ana"));
        WL_ROW(OpenConferenceMenu, QStringLiteral("#sala"));
        WL_ROW(JoinVoiceRoomCall, VoiceRoom {}, QStringLiteral("speaker"), true);
        WL_ROW(ConfirmGift, 1, QStringLiteral("Rosa"), QStringLiteral("#sala"), QStringLiteral("ana"));
        WL_ROW(ShowGiftCard, QStringLiteral("🌹"), QStringLiteral("Rosa"), QStringLiteral("ana"));
        WL_ROW(SendMassScare, QStringLiteral("#sala"));
        WL_ROW(ShowRemoteScare, QStringLiteral("ana"));
        WL_ROW(ShowPoke, QStringLiteral("ana"));
        WL_ROW(ShowActionOverlay, QStringLiteral("ana"), chat_events::ActionLook {});
        WL_ROW(ShowKickOverlay, QStringLiteral("#sala"), QStringLiteral("fuera"));
        WL_ROW(OpenWerewolfMenu);
        WL_ROW(OpenWerewolfIntro);
#undef WL_ROW
    }
    void eachRequestReachesItsHandler()
    {
        QFETCH(Ask, ask);
        // A new router for each row, so a handler registered by another row cannot answer this
        // one.
        shell::Router router;
        QObject feature;
        QStringList reached;
        QSignalSpy unavailable(&router, &shell::Router::answeredUnavailable);
        ask(router, &feature, reached);
        // Comparing the whole list checks two things at once: the right handler ran, and it ran
        // once. A second call would give two entries and fail.
        QCOMPARE(reached, QStringList { QString::fromLatin1(QTest::currentDataTag()) });
        QCOMPARE(unavailable.count(), 0);
    }

    // A request nobody registered for (or whose feature went) reaches no
    // other handler and is answered "No disponible todavía", once, as a
    // snack bar; an event offered to nobody is told to nobody.
    void unregisteredTypeAnswersNotAvailable()
    {
        shell::Router router;
        QObject screen;
        QStringList snacks;
        QStringList reached;
        // The router's "not available" answer travels as a ShowSnack request of its own. With this
        // handler in place the test can read the text the person would be shown.
        router.handle<shell::ShowSnack>(&screen, [&snacks](const shell::ShowSnack& snack) {
            snacks << snack.text;
            return true;
        });
        {
            // The owner dies at the end of this block, and its handler must go with it. If the
            // registration outlived the owner, the OpenWhois request below would be answered and
            // `reached` would not stay empty.
            QObject moderation;
            router.handle<shell::OpenWhois>(&moderation, [&reached](const shell::OpenWhois&) {
                reached << QStringLiteral("OpenWhois");
                return true;
            });
        }
        QSignalSpy unavailable(&router, &shell::Router::answeredUnavailable);

        // Three ways to find nobody: a type that was not registered, a type whose owner has gone,
        // and an offer. The first two are requests and get an answer; the offer just returns
        // false, so three calls leave two snacks and two signals.
        QVERIFY(!router.request(shell::OpenBanList { QStringLiteral("#sala") }));
        QVERIFY(!router.request(shell::OpenWhois { QStringLiteral("ana") }));
        QVERIFY(!router.offer(shell::ShowPoke { QStringLiteral("ana") }));

        QVERIFY(reached.isEmpty());
        QCOMPARE(snacks, (QStringList { shell::kNotAvailableYetText, shell::kNotAvailableYetText }));
        QCOMPARE(unavailable.count(), 2);
        QCOMPARE(unavailable.first().first().toString(), QStringLiteral("No disponible todavía"));
    }

    // A handler that declines (a blank nick) is answered like a missing one.
    void decliningHandlerAnswersNotAvailable()
    {
        shell::Router router;
        QObject moderation;
        // The handler's return value decides: "ana" gives true and counts as answered, an empty
        // nick gives false and falls through to the "not available" answer.
        router.handle<shell::OpenUserMenu>(&moderation, [](const shell::OpenUserMenu& r) { return !r.nick.isEmpty(); });
        QSignalSpy unavailable(&router, &shell::Router::answeredUnavailable);
        QVERIFY(router.request(shell::OpenUserMenu { QStringLiteral("ana") }));
        QCOMPARE(unavailable.count(), 0);
        QVERIFY(!router.request(shell::OpenUserMenu { QString() }));
        // No ShowSnack handler is registered here, so the snack itself finds nobody. The count
        // must still be one: the undelivered snack may not set off a second answer.
        QCOMPARE(unavailable.count(), 1);
    }

    // A feature that goes takes only its own handlers with it.
    void releaseDropsOnlyTheOwnersHandlers()
    {
        shell::Router router;
        QObject moderation;
        QObject profiles;
        // These callbacks return nothing, so unlike a handler given to handle() they have no way
        // to decline.
        router.handleAlways<shell::OpenWhois>(&moderation, [](const auto&) {});
        router.handleAlways<shell::OpenUserProfile>(&profiles, [](const auto&) {});
        // Here the owner is still alive, so this checks the explicit release rather than the
        // clean-up after an owner is destroyed.
        router.release(&moderation);
        QVERIFY(!router.handles<shell::OpenWhois>());
        QVERIFY(router.handles<shell::OpenUserProfile>());
    }
};

WL_TEST_GUILESS_MAIN(TstShellRouter)
#include "tst_shell_router.moc"
