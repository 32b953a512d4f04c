// The settings screen as a person sees it, in a real X window: the menu
// with its statistics, and every section page, in both themes.

#include "../../qml/shot_case.h"
#include "providers/avatar_providers.h"
#include "screens/settings/settings_screen_state.h"
#include "test_main.h"
#include "views/data_image_provider.h"

#include <QSignalSpy>

// Loads the settings stage in a window, opens its pages one after another and saves a picture at
// each stop. Sample data goes into the scope first, cards are then activated on the screen's C++
// state, and the page stack tells when a page has arrived or left. A second walk enters from a
// connected chat screen and counts the avatar stamps that follow leaving. Both walks wait for the
// stack to stop moving before saving a page, since a picture taken during a transition would show
// two pages. The fixture and the saver come from the base class and serve both.
class TstSettingsScreens : public ShotCase {
    Q_OBJECT

    static QUrl stage()
    {
        // The stage is read from the source tree, so the runner has to set the variable; unset,
        // the path would start at /tests.
        return QUrl::fromLocalFile(qEnvironmentVariable("WYRMLIGHT_SOURCE_DIR")
                                   + QStringLiteral("/tests/screens/settings/SettingsStage.qml"));
    }

    // What the pages show: an own nick with a few lines, two phrases and
    // two backgrounds (one that cannot be drawn).
    void fill()
    {
        // Work already due runs before the sample data goes in, so that it cannot come afterwards
        // and change it.
        _fx->clock.fireDue();
        // This must be the nick the lines below are sent under, or the menu's counter would not
        // count them.
        _fx->scope->read(currentNicknameProvider).set(QStringLiteral("Nube"));
        MessagesNotifier& messages = _fx->scope->read(messagesProvider);
        // Gives "hola 0", "hola 1" and "hola 2", the three lines behind the "Mensajes enviados: 3"
        // that pages() waits for.
        for (int i = 0; i < 3; ++i)
            messages._onMessage(IRCMessage(QStringLiteral("Nube"), QStringLiteral("#orbelnet"),
                                           QStringLiteral("hola %1").arg(i), 1000 + i));
        QuickRepliesNotifier& replies = _fx->scope->read(quickRepliesProvider);
        replies.addQuickReply(QStringLiteral("¡Hola a todos!"));
        replies.addQuickReply(QStringLiteral("Vuelvo en cinco minutos"));
        ChannelBackgroundNotifier& backgrounds = _fx->scope->read(channelBackgroundProvider);
        backgrounds.setBackgroundForChannel(
            QStringLiteral("#Kestrel"),
            QStringLiteral("data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg=="));
        // The @ sign is outside the base64 alphabet, so this payload gives the backgrounds page a
        // picture it cannot draw.
        backgrounds.setBackgroundForChannel(QStringLiteral("#roto"), QStringLiteral("data:image/png;base64,@@@"));
    }

private slots:
    // The names become rows read back as `theme`, so the whole walk runs twice.
    void pages_data() { themeRows({ "Oscuro", "Claro" }); }
    void pages()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(QStringLiteral("settings"), theme);
        // A named local, so that it lasts until the test returns; a temporary would end on this
        // line.
        QuietNickStyle quiet(_fx->scope->read(notificationSettingsProvider));
        // Data and theme are in place before the load, so the stage starts out with both.
        fill();
        QVERIFY(ScreenshotSaver::setTheme(*_fx->scope, theme));
        QVERIFY(s.load(QSize(900, 760), stage()));
        // The application's engine draws data pictures; so does this one.
        if (!s.view()->engine()->imageProvider(QLatin1String(DataImageProvider::kProviderId)))
            DataImageProvider::install(*s.view()->engine());
        QObject* stack = s.find(QStringLiteral("settingsStack"));
        QVERIFY(stack);
        QObject* screen = s.find(QStringLiteral("settingsScreen"));
        QVERIFY(screen);
        // The cast gives null when the property holds another type, and the check below stops the
        // test there.
        auto* state = qobject_cast<SettingsScreenState*>(screen->property("controller").value<QObject*>());
        QVERIFY(state);
        QTRY_COMPARE(s.find(QStringLiteral("settingsSentCount"))->property("text").toString(),
                     QStringLiteral("Mensajes enviados: 3"));
        QVERIFY(s.settle());
        saved(QStringLiteral("menu"));

        const QStringList sections { "format", "avatars", "sounds", "accessibility", "quickReplies", "backgrounds", "history",
                                     "backup", "cache", "privacy" };
        // A round starts and ends on the bare menu. A page left open would make the next one
        // arrive at depth 3, and the wait for 2 would fail.
        for (const QString& key : sections) {
            state->activate(key);
            QTRY_COMPARE(stack->property("depth").toInt(), 2);
            // The depth changes as soon as the page is pushed, while the transition may still run;
            // busy covers that part.
            QTRY_VERIFY(!stack->property("busy").toBool());
            QVERIFY(s.settle());
            saved(key);
            // The page's dialog, where it has one.
            const QHash<QString, std::pair<QString, QString>> dialogs {
                { "quickReplies", { "addQuickReplyButton", "addQuickReplyDialog" } },
                { "backgrounds", { "addBackgroundButton", "addBackgroundDialog" } },
                { "history", { "clearAllPrivateHistoryButton", "clearAllPrivateHistoryDialog" } },
                { "cache", { "clearCacheButton", "clearCacheDialog" } },
            };
            if (dialogs.contains(key)) {
                const auto [button, dialog] = dialogs.value(key);
                // Raises the button's signal directly, so the step does not depend on where the
                // button lies on the page.
                QVERIFY(QMetaObject::invokeMethod(s.find(button), "clicked"));
                QTRY_VERIFY(opened(s, dialog));
                QVERIFY(s.settle());
                saved(key + QStringLiteral("-dialog"));
                QVERIFY(QMetaObject::invokeMethod(s.find(dialog), "close"));
                // The dialog must be gone before the page is left, or it could still be closing
                // over the menu.
                QTRY_VERIFY(!s.find(dialog)->property("visible").toBool());
            }
            QObject* page = stack->property("currentItem").value<QObject*>();
            QVERIFY(page);
            QVERIFY(QMetaObject::invokeMethod(page, "goBack"));
            QTRY_COMPARE(stack->property("depth").toInt(), 1);
            QTRY_VERIFY(!stack->property("busy").toBool());
        }

        // "Compartir App" opens its dialog over the menu.
        state->activate(QStringLiteral("share"));
        // This card pushes no page, so the wait is on the dialog and not on the stack.
        QTRY_VERIFY(opened(s, QStringLiteral("shareAppDialog")));
        QVERIFY(s.settle());
        saved(QStringLiteral("share"));
        QVERIFY(QMetaObject::invokeMethod(s.find(QStringLiteral("shareAppDialog")), "close"));
    }

    // From the chat screen: the preferences put the settings on the page
    // stack over it; leaving them brings the chat back and reloads the own
    // avatar at once and 3 s later.
    void fromTheChatScreen_data() { themeRows({ "Oscuro" }); }
    void fromTheChatScreen()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(QStringLiteral("settings"), theme);
        QuietNickStyle quiet(_fx->scope->read(notificationSettingsProvider));
        ScriptedIrcServer server;
        // The order matters: the server listens before the client connects, and the channel is
        // joined before the chat opens.
        QVERIFY(server.listen());
        QVERIFY(connectNube(server));
        joinOrbelnetAsNube();
        ChatScreenState* chat = openChat(theme);
        QVERIFY(chat);
        QObject* stack = s.find(QStringLiteral("pageStack"));
        QVERIFY(stack);
        // Watching starts before the settings open, so a stamp made on entering would be seen too.
        QSignalSpy stamped(&_fx->scope->read(avatarRefreshProvider), &AvatarRefreshNotifier::stamped);

        chat->handlePreferences();
        QTRY_COMPARE(stack->property("depth").toInt(), 2);
        QTRY_VERIFY(!stack->property("busy").toBool());
        QObject* page = stack->property("currentItem").value<QObject*>();
        QVERIFY(page);
        QCOMPARE(page->objectName(), QStringLiteral("settingsScreen"));
        // Entering the settings stamps nothing; the first stamp belongs to leaving them.
        QCOMPARE(stamped.count(), 0);
        // Asked again while it shows, no second page.
        chat->handlePreferences();
        QCOMPARE(stack->property("depth").toInt(), 2);
        QVERIFY(s.settle());
        saved(QStringLiteral("over-chat"));

        QVERIFY(QMetaObject::invokeMethod(page, "goBack"));
        QTRY_COMPARE(stack->property("depth").toInt(), 1);
        QTRY_COMPARE(stamped.count(), 1);
        // Moves the test clock by exactly the delay, so nothing waits in real time and a later
        // second stamp would be missed.
        _fx->clock.advance(ChatScreenState::kSecondAvatarRefreshMs);
        QTRY_COMPARE(stamped.count(), 2);
    }
};

WL_SHOTS_MAIN(TstSettingsScreens)
#include "tst_settings_screens.moc"
