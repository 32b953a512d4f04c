// The privacy page as a person sees it, in a real X window, in both themes:
// the spinner while the service reads its keys, the page with both lists
// open, and the block dialog.

#include "../../qml/shot_case.h"
#include "providers/service_providers.h"
#include "screens/privacy/privacy_settings_controller.h"
#include "screens/settings/settings_screen_state.h"
#include "services/privacy_service.h"
#include "test_main.h"

// Walks one path per theme: settings menu, privacy page while loading, both lists open, block
// dialog, and back to the menu. Each stop is saved as a picture, and the checks between them make
// sure the picture shows the state it is named for.
class TstPrivacyScreens : public ShotCase {
    Q_OBJECT

    static QUrl stage()
    {
        // The stage is read from the source tree. With the variable unset the path would start at
        // /tests and the load would fail.
        return QUrl::fromLocalFile(qEnvironmentVariable("WYRMLIGHT_SOURCE_DIR")
                                   + QStringLiteral("/tests/screens/settings/SettingsStage.qml"));
    }

private slots:
    void page_data() { themeRows({ "Oscuro", "Claro" }); }
    void page()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(QStringLiteral("privacy"), theme);
        _fx->clock.fireDue();
        // Seeded before the page opens, because its load is what reads these keys. Incognito on
        // with history off is the pair the service itself leaves when incognito is switched on.
        _fx->prefs.setStringList(PrivacyService::kBlockedUsersKey, { "troll", "spammer_99" });
        _fx->prefs.setStringList(PrivacyService::kAllowedUsersKey, { "ana" });
        _fx->prefs.setBool(PrivacyService::kIncognitoKey, true);
        _fx->prefs.setBool(PrivacyService::kSaveHistoryKey, false);
        QVERIFY(ScreenshotSaver::setTheme(*_fx->scope, theme));
        QVERIFY(s.load(QSize(900, 900), stage()));
        QObject* stack = s.find(QStringLiteral("settingsStack"));
        QVERIFY(stack);
        // The property holds a plain QObject, so the cast gives null if the screen has another
        // controller, and the next check stops the test there.
        auto* menu = qobject_cast<SettingsScreenState*>(
            s.find(QStringLiteral("settingsScreen"))->property("controller").value<QObject*>());
        QVERIFY(menu);

        // The menu's card opens this page; until the keys are read, a spinner.
        menu->activate(QStringLiteral("privacy"));
        // Depth 2 is the menu with the privacy page on top. Waiting until the stack is no longer
        // busy keeps the slide between pages out of the picture.
        QTRY_COMPARE(stack->property("depth").toInt(), 2);
        QTRY_VERIFY(!stack->property("busy").toBool());
        QObject* page = stack->property("currentItem").value<QObject*>();
        QVERIFY(page);
        QCOMPARE(page->objectName(), QStringLiteral("privacySettingsScreen"));
        // The load waits for the test clock, which has not been fired since the page opened, so
        // the spinner stays up as long as the picture needs.
        QVERIFY(s.find(QStringLiteral("privacyLoading"))->property("visible").toBool());
        QVERIFY(s.settle());
        saved(QStringLiteral("loading"));

        // Firing the clock lets the load finish, and the spinner goes.
        _fx->clock.fireDue();
        QTRY_VERIFY(!s.find(QStringLiteral("privacyLoading"))->property("visible").toBool());
        // Incognito is on: cards 2 and 5 are disabled.
        QVERIFY(!s.find(QStringLiteral("privacySwitchCard2"))->property("enabled").toBool());
        QVERIFY(!s.find(QStringLiteral("privacySwitchCard5"))->property("enabled").toBool());
        // Card 3 stays enabled, so incognito disables the cards that depend on it and not the
        // whole page.
        QVERIFY(s.find(QStringLiteral("privacySwitchCard3"))->property("enabled").toBool());
        // setProperty returns false for a property the item does not declare, so a renamed
        // "expanded" fails here and not as a wrong picture.
        for (const char* card : { "privacyBlockedCard", "privacyAllowedCard" })
            QVERIFY(s.find(QLatin1String(card))->setProperty("expanded", true));
        QVERIFY(s.settle());
        saved(QStringLiteral("lists-open"));

        QObject* blockDialog = s.find(QStringLiteral("privacyBlockDialog"));
        QVERIFY(blockDialog);
        QVERIFY(QMetaObject::invokeMethod(blockDialog, "open"));
        QTRY_VERIFY(opened(s, QStringLiteral("privacyBlockDialog")));
        QVERIFY(s.settle());
        saved(QStringLiteral("block-dialog"));
        // A blank nick keeps the dialog open with a message.
        QVERIFY(QMetaObject::invokeMethod(blockDialog, "tryConfirm"));
        // Nothing was typed since the dialog opened, so tryConfirm ran with an empty field.
        QVERIFY(blockDialog->property("visible").toBool());
        QCOMPARE(s.find(QStringLiteral("privacyNickHint"))->property("text").toString(),
                 PrivacySettingsController::kBlankNickText);
        QVERIFY(QMetaObject::invokeMethod(blockDialog, "close"));
        QTRY_VERIFY(!blockDialog->property("visible").toBool());
        QVERIFY(QMetaObject::invokeMethod(page, "goBack"));
        // Back at depth 1, only the menu is left on the stack.
        QTRY_COMPARE(stack->property("depth").toInt(), 1);
    }
};

WL_SHOTS_MAIN(TstPrivacyScreens)
#include "tst_privacy_screens.moc"
