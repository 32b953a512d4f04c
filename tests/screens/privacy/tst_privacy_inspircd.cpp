// Blocking from the privacy page against a real InspIRCd: a blocked second
// client's channel message is not shown and raises no unread count; once
// unblocked from the same page, the message shows again and new ones count.

#include "../../providers/scope_fixture.h"
#include "heard_lines.h"
#include "inspircd_fixture.h"
#include "providers/connection_state_providers.h"
#include "providers/notification_service_provider.h"
#include "providers/runtime_providers.h"
#include "recording_notification_service.h"
#include "screens/chat/chat_screen_state.h"
#include "screens/chat/timeline/visible_messages_model.h"
#include "screens/privacy/privacy_settings_controller.h"
#include "services/irc/irc_service.h"
#include "test_env.h"
#include "test_main.h"

#include <QTest>

#include <memory>

namespace {

const QString kChannel = QStringLiteral("#privado");
const QString kOther = QStringLiteral("#otra");

// Joins a channel and returns only once the engine counts it as joined. It waits up to five
// seconds for a raw line holding " 366 ", the server's end of the name list, then moves the test
// clock past the fallback delay so that a join confirmed by that timer is settled too.
bool join(ScopeFixture& fx, Heard& heard, const QString& channel)
{
    // Counted before the join is sent, so the 366 of an earlier join does not end this wait at
    // once. Ana joins two channels in a row and needs this.
    const int start = int(heard.raw.size());
    fx.engine().joinChannel(channel);
    if (!QTest::qWaitFor([&] {
            for (int i = start; i < heard.raw.size(); ++i)
                if (heard.raw.at(i).contains(QStringLiteral(" 366 ")))
                    return true;
            return false;
        },
                         5000))
        return false;
    fx.clock.advance(IRCService::kJoinConfirmFallbackMs);
    return fx.engine().conversations().isJoined(channel);
}

// Looks for the text as a substring of the rows the chat would show, not of the raw lines
// received, so a hidden message gives false even though it arrived.
bool shows(ChatScreenState& chat, const QString& text)
{
    VisibleMessagesModel* rows = chat.messages();
    for (int row = 0; row < rows->rowCount(); ++row)
        if (rows->messageAt(row).message().contains(text))
            return true;
    return false;
}

} // namespace

class TstPrivacyInspircd : public QObject {
    Q_OBJECT

    std::unique_ptr<InspircdFixture> _ircd;

private slots:
    void initTestCase()
    {
        _ircd = std::make_unique<InspircdFixture>();
        WL_REQUIRE_SERVICE(_ircd->start(), qPrintable(_ircd->errorString()));
        DeploymentSettings::setInstance(_ircd->deploymentSettings());
    }
    void cleanupTestCase() { _ircd.reset(); }

    void blockedSenderHiddenUntilUnblocked()
    {
        ScopeFixture ana;
        ScopeFixture beto;
        Heard anaHeard(ana.engine());
        Heard betoHeard(beto.engine());
        ana.scope->install(notificationServiceProvider, std::make_unique<RecordingNotificationService>());
        int done = 0;
        bool failed = false;
        // Both connections share this callback, and a value in r means an error. Failures are
        // counted too, so one refused login still brings done to 2 and ends the wait, and failed
        // then tells the outcomes apart.
        const auto finished = [&](std::optional<AsyncError> r) {
            ++done;
            failed = failed || r.has_value();
        };
        _ircd->connectAndRegister(ana.engine(), QStringLiteral("Ana"), finished);
        _ircd->connectAndRegister(beto.engine(), QStringLiteral("Beto"), finished);
        QVERIFY(QTest::qWaitFor([&] { return done == 2; }, 20'000));
        QVERIFY(!failed);
        ana.scope->read(currentNicknameProvider).set(QStringLiteral("Ana"));
        beto.scope->read(currentNicknameProvider).set(QStringLiteral("Beto"));
        QVERIFY(join(ana, anaHeard, kChannel));
        QVERIFY(join(ana, anaHeard, kOther));
        QVERIFY(join(beto, betoHeard, kChannel));

        // Ana looks at the other channel, so a line in the first one could raise its unread count.
        // With the first channel open, a count of 0 would say nothing about the block.
        ana.scope->read(currentChannelProvider).set(kOther);
        ChatScreenState chat(*ana.scope);
        auto unread = [&] { return ana.scope->read(unreadMessagesProvider).state().value(kChannel, 0); };

        // Blocked from the page, typed in other case.
        {
            // This page lives only for these braces. The block has to hold after it is gone, so it
            // cannot rest on the page itself.
            PrivacySettingsController page(*ana.scope);
            ana.clock.fireDue();
            QVERIFY(!page.loading());
            // An empty string means the nick was accepted. It is listed as "beto" while the server
            // knows "Beto", so the block must match without regard to case.
            QCOMPARE(page.blockUser(QStringLiteral("BETO")), QString());
            QCOMPARE(page.blocked()->nicks(), QStringList { "beto" });
        }

        QVERIFY(beto.engine().sendMessage(kChannel, QStringLiteral("oculto")));
        // Proves the line reached Ana's client. Without this, a count of 0 could just mean that it
        // was still on its way.
        QVERIFY(anaHeard.holds(QStringLiteral("oculto")));
        // Nothing signals that a message was left out, so the test gives a wrong count some time
        // to appear.
        QTest::qWait(200);
        QCOMPARE(unread(), 0);
        ana.scope->read(currentChannelProvider).set(kChannel);
        QTest::qWait(100);
        QVERIFY(!shows(chat, QStringLiteral("oculto")));

        // Unblocked: the earlier message shows, and a new one elsewhere counts.
        {
            PrivacySettingsController page(*ana.scope);
            ana.clock.fireDue();
            page.unblockUser(QStringLiteral("beto"));
            QVERIFY(page.blocked()->nicks().isEmpty());
        }
        // Nothing is sent again: the hidden line was kept all along and comes back with the
        // unblock.
        QTRY_VERIFY(shows(chat, QStringLiteral("oculto")));

        ana.scope->read(currentChannelProvider).set(kOther);
        QVERIFY(beto.engine().sendMessage(kChannel, QStringLiteral("visible")));
        QVERIFY(anaHeard.holds(QStringLiteral("visible")));
        // Exactly 1, from "visible" alone. The line that came in during the block is not counted
        // afterwards.
        QTRY_COMPARE(unread(), 1);
    }
};

WL_TEST_MAIN(TstPrivacyInspircd)
#include "tst_privacy_inspircd.moc"
