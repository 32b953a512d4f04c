// The support centre sheet without a window: what each of its four
// buttons does to the chat screen, the browser and the sheet itself.

#include "../chat/chat_fixture.h"
#include "recording_url_launcher.h"
#include "test_main.h"

#include "screens/support/support_sheet_state.h"

#include <QSignalSpy>
#include <QTest>

class TstSupportSheetState : public QObject {
    Q_OBJECT

private slots:
    // "Entrar en #Ayuda" joins the help channel, or selects it when it is
    // already joined; the sheet closes and says so either way.
    void joinHelp_data()
    {
        QTest::addColumn<bool>("alreadyJoined");
        QTest::newRow("not joined") << false;
        QTest::newRow("already joined") << true;
    }
    void joinHelp()
    {
        QFETCH(bool, alreadyJoined);
        ChatFixture f;
        QVERIFY(f.connect());
        ChatScreenState& chat = f.screen();
        if (alreadyJoined) {
            f.line(":ana!u@h JOIN #ayuda");
            f.setCurrent("#otro");
        }
        f.clearWire();
        SupportSheetState sheet(*f.scope);
        sheet.setChat(&chat);
        // As the support layer does.
        connect(&sheet, &SupportSheetState::joinChannelRequested, &chat,
                [&chat](const QString& name) { chat.joinChannel(name); });
        QStringList heard;
        connect(&sheet, &SupportSheetState::closeRequested, [&heard] { heard << "close"; });
        connect(&sheet, &SupportSheetState::snackBarRequested,
                [&heard](const QString& text, int ms) { heard << text + " " + QString::number(ms); });
        sheet.joinHelp();
        QCOMPARE(heard, (QStringList { "close", "Uniéndote al canal #Ayuda... 2000" }));
        if (alreadyJoined) {
            QCOMPARE(f.current(), std::optional<QString>("#ayuda"));
            QCOMPARE(f.wire("^JOIN"), QStringList());
        } else {
            QCOMPARE(f.wire("^JOIN"), QStringList { "JOIN #ayuda" });
        }
    }

    // The remote support dialog opens 100 ms after the sheet closed, and
    // only while the chat screen is still there.
    void remoteSupportAfterADelay_data()
    {
        QTest::addColumn<bool>("screenGone");
        QTest::newRow("screen shown") << false;
        QTest::newRow("screen gone meanwhile") << true;
    }
    void remoteSupportAfterADelay()
    {
        QFETCH(bool, screenGone);
        ChatFixture f;
        auto chat = std::make_unique<ChatScreenState>(*f.scope);
        SupportSheetState sheet(*f.scope);
        sheet.setChat(chat.get());
        QSignalSpy closes(&sheet, &SupportSheetState::closeRequested);
        QSignalSpy opens(&sheet, &SupportSheetState::remoteSupportDialogRequested);
        sheet.openRemoteSupport();
        QCOMPARE(closes.size(), 1);
        f.clock.advance(SupportSheetState::kRemoteDelayMs - 1);
        QCOMPARE(opens.size(), 0);
        if (screenGone)
            chat.reset();
        f.clock.advance(1);
        QCOMPARE(opens.size(), screenGone ? 0 : 1);
    }

    // The remote dialog's "Ir a #ayuda" only hints; nothing is joined.
    void goToHelpOnlyHints()
    {
        ChatFixture f;
        QVERIFY(f.connect());
        SupportSheetState sheet(*f.scope);
        sheet.setChat(&f.screen());
        f.clearWire();
        QSignalSpy snacks(&sheet, &SupportSheetState::snackBarRequested);
        sheet.goToHelp();
        QCOMPARE(snacks.size(), 1);
        QCOMPARE(snacks.first().at(0).toString(), SupportSheetState::kGoToHelpText);
        QCOMPARE(snacks.first().at(1).toInt(), 3000);
        QCOMPARE(f.wire("^JOIN"), QStringList());
    }

    // The ticket site opens in the browser when the launcher can; a refusal
    // says so. The sheet stays open in both cases.
    void ticketKeepsTheSheet_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("opened") << false;
        QTest::newRow("refused") << true;
    }
    void ticketKeepsTheSheet()
    {
        QFETCH(bool, refused);
        ScopeFixture f;
        RecordingUrlLauncher browser;
        const QString site = SupportSheetState::ticketSiteUrl();
        QVERIFY(site.startsWith("https://"));
        QVERIFY(site.endsWith('/'));
        if (refused)
            browser.refused << site;
        SupportSheetState sheet(*f.scope);
        QSignalSpy closes(&sheet, &SupportSheetState::closeRequested);
        QSignalSpy snacks(&sheet, &SupportSheetState::snackBarRequested);
        sheet.openTicketSite();
        QCOMPARE(closes.size(), 0);
        QCOMPARE(browser.asked, QList<QUrl> { QUrl(site) });
        QCOMPARE(browser.opened, refused ? QList<QUrl>() : QList<QUrl> { QUrl(site) });
        QCOMPARE(snacks.size(), refused ? 1 : 0);
        if (refused) {
            QCOMPARE(snacks.first().at(0).toString(), "No se pudo abrir la página de soporte");
            QCOMPARE(snacks.first().at(1).toInt(), 3000);
        }
    }

    // "Enviar un error" hands the report dialog the own nick as it is when
    // pressed; none is handed as "".
    void reportGetsTheNick_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::newRow("own nick") << "ana";
        QTest::newRow("no nick") << QString();
    }
    void reportGetsTheNick()
    {
        QFETCH(QString, nick);
        ScopeFixture f;
        if (!nick.isNull())
            f.scope->read(currentNicknameProvider).set(nick);
        SupportSheetState sheet(*f.scope);
        QSignalSpy closes(&sheet, &SupportSheetState::closeRequested);
        QSignalSpy opens(&sheet, &SupportSheetState::errorReportDialogRequested);
        sheet.reportError();
        f.scope->read(currentNicknameProvider).set(QString("despues"));
        QCOMPARE(closes.size(), 1);
        QCOMPARE(opens.size(), 1);
        QCOMPARE(opens.first().first().toString(), nick.isNull() ? QString("") : nick);
    }
};

WL_TEST_MAIN(TstSupportSheetState)
#include "tst_support_sheet_state.moc"
