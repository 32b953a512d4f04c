// "Entrar en #Ayuda" against a real InspIRCd: the help channel is joined
// under its normalised name, and pressed again it is only selected.

#include "../chat/chat_fixture.h"
#include "inspircd_fixture.h"
#include "test_main.h"

#include "screens/support/support_sheet_state.h"

#include <QSignalSpy>
#include <QTest>

// Presses the help button of a support sheet wired to a live chat engine and judges the result by
// the raw protocol log, the engine's joined state and the selected conversation. The sheet itself
// just emits joinChannelRequested; the connection made in the test passes that name to the chat
// screen, which does the joining. The server's settings are installed before the chat fixture is
// built, and registration has to finish before the button is pressed.
class TstSupportInspircd : public QObject {
    Q_OBJECT

private slots:
    void joinsTheHelpChannel()
    {
        InspircdFixture ircd;
        WL_REQUIRE_SERVICE(ircd.start(), qPrintable(ircd.errorString()));
        DeploymentSettings::setInstance(ircd.deploymentSettings());
        ChatFixture f;
        QStringList raw;
        f.engine().addDebugLogListener([&raw](const QString& l) { raw << l; });
        // The outer optional tells whether the callback has run, the inner one carries its error,
        // so an empty inner value means success.
        std::optional<std::optional<AsyncError>> done;
        ircd.connectAndRegister(f.engine(), "Ana", [&](std::optional<AsyncError> r) { done = r; });
        QVERIFY(QTest::qWaitFor([&] { return done.has_value(); }, 15'000));
        QVERIFY(!done->has_value());
        f.scope->read(currentNicknameProvider).set(QStringLiteral("Ana"));
        ChatScreenState& chat = f.screen();
        SupportSheetState sheet(*f.scope);
        sheet.setChat(&chat);
        // As the support layer does.
        connect(&sheet, &SupportSheetState::joinChannelRequested, &chat,
                [&chat](const QString& name) { chat.joinChannel(name); });
        QSignalSpy snacks(&sheet, &SupportSheetState::snackBarRequested);

        sheet.joinHelp();
        // 366 ends the NAMES list that follows a join, so the server's own JOIN echo is already in
        // the log for the next check.
        QVERIFY(QTest::qWaitFor([&] { return !raw.filter(QStringLiteral(" 366 Ana #ayuda ")).isEmpty(); }, 5000));
        QVERIFY(!raw.filter(QRegularExpression(QStringLiteral(":Ana!\\S+ JOIN :?#ayuda(\\s|$)"))).isEmpty());
        f.clock.advance(IRCService::kJoinConfirmFallbackMs);
        QTRY_VERIFY(f.engine().conversations().isJoined(QStringLiteral("#ayuda")));
        QCOMPARE(snacks.size(), 1);

        // Pressed again while elsewhere: selected, no second JOIN.
        f.setCurrent(QStringLiteral("Ana"));
        const int joins = int(raw.filter(QStringLiteral(" JOIN #ayuda")).size());
        sheet.joinHelp();
        QCOMPARE(f.current(), std::optional<QString>(QStringLiteral("#ayuda")));
        // A second JOIN would travel in real time, so the log gets 300 ms to show one before the
        // counts are compared.
        QTest::qWait(300);
        QCOMPARE(int(raw.filter(QStringLiteral(" JOIN #ayuda")).size()), joins);
        QCOMPARE(snacks.size(), 2);
    }
};

WL_TEST_MAIN(TstSupportInspircd)
#include "tst_support_inspircd.moc"
