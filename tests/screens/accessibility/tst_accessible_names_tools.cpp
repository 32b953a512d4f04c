// The settings, privacy, robots, emoji roles and staff pages on their
// stages, and the pickers, radio, werewolf and effects over the chat
// screen, feature by feature, as a screen reader reads them: each control
// and dialog has a Spanish name, toggles say whether they are on, and what a
// person reads (the GIF search being unavailable) is in the tree.

#include "accessible_tree_case.h"
#include "providers/custom_robots_provider.h"
#include "providers/notification_settings_provider.h"
#include "providers/radio_actions.h"
#include "screens/radio/radio_request_dialog_state.h"
#include "screens/settings/settings_screen_state.h"
#include "screens/werewolf/werewolf_layer_state.h"
#include "services/privacy_service.h"
#include "shell/requests/shell_requests.h"
#include "shell/requests/shell_router.h"

#include <QQuickItem>

// Brings each feature's screens, pickers and dialogs up one state at a time and hands every state
// to check(), with the feature's name and a name for the state. The namesEveryControl() test runs
// once per feature and finds the private method for it in a table of member pointers. These
// methods share the inherited fixture _fx and the loader _saver: some load a stage of their own,
// others start from the chat screen. States build on one another, so their order matters, and
// where more steps follow a check the method first asks whether the test has already failed.
class TstAccessibleNamesTools : public AccessibleTreeCase {
    Q_OBJECT

    void closeDialog(const QString& objectName)
    {
        QObject* dialog = _saver->find(objectName);
        QVERIFY(dialog);
        // Invoking close() may only start the closing, so the next line waits for the dialog to be
        // really gone. Otherwise the check that follows could still read its controls.
        QMetaObject::invokeMethod(dialog, "close");
        QTRY_VERIFY2(!dialog->property("visible").toBool(), qPrintable(objectName));
    }

    // The settings stage with its menu shown; its state.
    SettingsScreenState* openSettings()
    {
        // The theme goes in before the stage loads. This helper returns a pointer, so QVERIFY,
        // which returns nothing, can't be used here; either failure comes back as nullptr and the
        // caller verifies it.
        if (!ScreenshotSaver::setTheme(*_fx->scope, QStringLiteral("Oscuro"))
            || !_saver->load(QSize(900, 760), stage(QStringLiteral("settings"), QStringLiteral("SettingsStage.qml"))))
            return nullptr;
        // The state is reached through the QML item's "controller" property. A missing item or a
        // controller of another type also gives nullptr.
        QObject* screen = _saver->find(QStringLiteral("settingsScreen"));
        return screen ? qobject_cast<SettingsScreenState*>(screen->property("controller").value<QObject*>()) : nullptr;
    }

    // Opens a section from the menu and waits for it. Depth 2 means the menu plus the section's
    // page, and a stack that is not busy has finished its transition. Call it with only the menu
    // on the stack: with a page already open, depth 2 would say nothing about the new one.
    bool showSection(SettingsScreenState* state, const QString& key)
    {
        QObject* stack = _saver->find(QStringLiteral("settingsStack"));
        state->activate(key);
        return QTest::qWaitFor([&] { return stack->property("depth").toInt() == 2 && !stack->property("busy").toBool(); });
    }

    // Undoes showSection(). The way back is asked of the page on top, through its own goBack, and
    // not of the stack. The result is false when there is no page, when it has no such method, or
    // when the stack doesn't come to rest at depth 1 in time.
    bool backToMenu()
    {
        QObject* stack = _saver->find(QStringLiteral("settingsStack"));
        QObject* page = stack->property("currentItem").value<QObject*>();
        return page && QMetaObject::invokeMethod(page, "goBack")
            && QTest::qWaitFor([&] { return stack->property("depth").toInt() == 1 && !stack->property("busy").toBool(); });
    }

    void settings()
    {
        // A named local, so it lives until the whole walk through the sections and dialogs has
        // ended.
        QuietNickStyle quiet(_fx->scope->read(notificationSettingsProvider));
        SettingsScreenState* state = openSettings();
        QVERIFY(state);
        check(QStringLiteral("settings"), QStringLiteral("menu"));
        // Sections that also have a dialog to read, each with the button that opens it and the
        // dialog's object name. For "cache", clearCacheButton opens clearCacheDialog, which is
        // checked as "cache-dialog". A section not listed here, such as "format", is read as a
        // page only.
        const QHash<QString, std::pair<QString, QString>> dialogs {
            { "quickReplies", { "addQuickReplyButton", "addQuickReplyDialog" } },
            { "backgrounds", { "addBackgroundButton", "addBackgroundDialog" } },
            { "history", { "clearAllPrivateHistoryButton", "clearAllPrivateHistoryDialog" } },
            { "cache", { "clearCacheButton", "clearCacheDialog" } },
        };
        // The keys stay plain char pointers because QVERIFY2 below takes them directly as its
        // message, which then names the section that failed.
        for (const char* key :
             { "format", "avatars", "sounds", "accessibility", "quickReplies", "backgrounds", "history", "backup", "cache" }) {
            const QString section = QString::fromLatin1(key);
            QVERIFY2(showSection(state, section), key);
            // Lets work that is due on the fixture's clock run before the tree is read.
            _fx->clock.fireDue();
            check(QStringLiteral("settings"), section);
            // A failure inside a helper leaves only that helper, so without this question the loop
            // would go on with the next step and pile up further failures.
            if (QTest::currentTestFailed())
                return;
            if (dialogs.contains(section)) {
                const auto [button, dialog] = dialogs.value(section);
                // The button's signal is invoked by name. No pointer event is sent, so it doesn't
                // matter whether the button is scrolled into view.
                QVERIFY(QMetaObject::invokeMethod(_saver->find(button), "clicked"));
                QTRY_VERIFY(opened(*_saver, dialog));
                check(QStringLiteral("settings"), section + QStringLiteral("-dialog"));
                if (QTest::currentTestFailed())
                    return;
                closeDialog(dialog);
            }
            // The next showSection() counts on starting at depth 1, so each round ends back at the
            // menu.
            QVERIFY2(backToMenu(), key);
        }
        // Sharing comes after the loop because it opens a dialog, not a page on the stack:
        // showSection() would wait for depth 2.
        state->activate(QStringLiteral("share"));
        QTRY_VERIFY(opened(*_saver, QStringLiteral("shareAppDialog")));
        check(QStringLiteral("settings"), QStringLiteral("share"));
    }

    void privacy()
    {
        _fx->clock.fireDue();
        // The lists are stored before the settings open, so that the privacy page has nicks to
        // show on both cards: two blocked and one allowed.
        _fx->prefs.setStringList(PrivacyService::kBlockedUsersKey, { "troll", "spammer_99" });
        _fx->prefs.setStringList(PrivacyService::kAllowedUsersKey, { "ana" });
        SettingsScreenState* state = openSettings();
        QVERIFY(state);
        QVERIFY(showSection(state, QStringLiteral("privacy")));
        _fx->clock.fireDue();
        // The page is read only once its loading indicator is hidden.
        QTRY_VERIFY(!_saver->find(QStringLiteral("privacyLoading"))->property("visible").toBool());
        // Both cards are opened so that the check covers what they hold as well as their headings.
        // For a property the item doesn't declare, setProperty() returns false, so a renamed
        // "expanded" fails here.
        for (const char* card : { "privacyBlockedCard", "privacyAllowedCard" })
            QVERIFY(_saver->find(QLatin1String(card))->setProperty("expanded", true));
        check(QStringLiteral("privacy"), QStringLiteral("page"));
    }

    void robots()
    {
        QVERIFY(ScreenshotSaver::setTheme(*_fx->scope, QStringLiteral("Oscuro")));
        QVERIFY(_saver->load(QSize(480, 800), stage(QStringLiteral("robots"), QStringLiteral("RobotsShotsStage.qml"))));
        _fx->clock.fireDue();
        // A custom robot is added once the stage is up, so the page has an entry of the user's own
        // to name.
        _fx->scope->read(customRobotsProvider)
            .addRobot(CustomRobot(QStringLiteral("Orbelnet"), QStringLiteral("🤖"), QStringLiteral("orbelnet.net")));
        QTRY_VERIFY(shown(QStringLiteral("robotsSettingsScreen")));
        check(QStringLiteral("robots"), QStringLiteral("page"));
        if (QTest::currentTestFailed())
            return;
        // Parameters without a type in a QML function are QVariants, so the arguments are wrapped
        // as such; a plain QString argument would not match. The empty QVariant arrives as
        // undefined. The call's own result is not looked at: the wait for the selector below shows
        // whether it worked.
        QMetaObject::invokeMethod(_saver->find(QStringLiteral("robotsSettingsScreen")), "chooseIcon",
                                  Q_ARG(QVariant, QStringLiteral("Bob")), Q_ARG(QVariant, QVariant()));
        QTRY_VERIFY(shown(QStringLiteral("iconSelectorScreen")));
        check(QStringLiteral("robots"), QStringLiteral("icon-selector"));
    }

    void emojiRoles()
    {
        QVERIFY(ScreenshotSaver::setTheme(*_fx->scope, QStringLiteral("Oscuro")));
        QVERIFY(_saver->load(QSize(480, 800),
                             stage(QStringLiteral("emoji_roles"), QStringLiteral("EmojiRolesShotsStage.qml"))));
        _fx->clock.fireDue();
        QTRY_VERIFY(shown(QStringLiteral("emojiConfigScreen")));
        // A page can be shown while the stack is still moving, and a click during the transition
        // could be lost. The stack is therefore at rest before the role's box is clicked further
        // down.
        QTRY_VERIFY(!_saver->find(QStringLiteral("emojiRolesStack"))->property("busy").toBool());
        check(QStringLiteral("emoji-roles"), QStringLiteral("page"));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(click(QStringLiteral("emojiRoleBox_Dueño")));
        QTRY_VERIFY(opened(*_saver, QStringLiteral("emojiPickerSheet")));
        check(QStringLiteral("emoji-roles"), QStringLiteral("sheet"));
    }

    void staff()
    {
        // The server is kept in a member, so it outlives this method, and it listens before the
        // client connects to it.
        _server = std::make_unique<ScriptedIrcServer>();
        QVERIFY(_server->listen());
        QVERIFY(connectNube(*_server));
        // This is a copy of the settings: the nick added to it counts only once setInstance() puts
        // the copy in place. That happens before the stage loads.
        DeploymentSettings settings = DeploymentSettings::instance();
        settings.set(QStringLiteral("staff/nicks"), QStringLiteral("nube"));
        DeploymentSettings::setInstance(settings);
        // Numeric 001 is the IRC welcome that completes registration, addressed to the nick the
        // server accepted. It is given straight to the engine as if it had come over the wire.
        _fx->engine().handleIncomingLine(QStringLiteral(":irc.test 001 Nube :Bienvenido"));
        _fx->scope->read(currentNicknameProvider).set(QStringLiteral("Nube"));
        QVERIFY(ScreenshotSaver::setTheme(*_fx->scope, QStringLiteral("Oscuro")));
        QVERIFY(_saver->load(QSize(720, 1000), stage(QStringLiteral("staff"), QStringLiteral("StaffShotsStage.qml"))));
        QObject* stack = _saver->find(QStringLiteral("staffStack"));
        QVERIFY(stack);
        QVERIFY(QMetaObject::invokeMethod(_saver->view()->rootObject(), "openStaff"));
        // The staff page lies over the stage's first page, hence depth 2, and it has to stop
        // moving before it is read.
        QTRY_VERIFY(stack->property("depth").toInt() == 2 && !stack->property("busy").toBool());
        QTRY_VERIFY(shown(QStringLiteral("staffPage")));
        check(QStringLiteral("staff"), QStringLiteral("page"));
    }

    void pickers()
    {
        QVERIFY(openChatScreen());
        _chat->setShowEmojiPicker(true);
        QTRY_VERIFY(shown(QStringLiteral("emojiPicker")));
        check(QStringLiteral("pickers"), QStringLiteral("emoji"));
        if (QTest::currentTestFailed())
            return;
        // Each picker is put away before the next one opens, so that a check reads one picker at a
        // time.
        _chat->setShowEmojiPicker(false);
        // No key for the GIF search in this deployment: the picker says so.
        _chat->setShowGifPicker(true);
        QTRY_VERIFY(shown(QStringLiteral("gifPicker")));
        // The third argument lists nodes that have to be in the tree, by role and name. Here the
        // notice must be there as text, besides the controls having names.
        check(QStringLiteral("pickers"), QStringLiteral("gif"),
              { { QAccessible::StaticText, QStringLiteral("Búsqueda de GIFs no disponible") } });
        if (QTest::currentTestFailed())
            return;
        _chat->setShowGifPicker(false);
        // The recipient is set before the gift picker opens, so the picker already has its target
        // when it is read.
        _chat->setGiftTargetNick(QStringLiteral("Lirio"));
        _chat->setShowGiftPicker(true);
        QTRY_VERIFY(shown(QStringLiteral("giftPicker")));
        check(QStringLiteral("pickers"), QStringLiteral("gift"));
    }

    void radio()
    {
        QVERIFY(openChatScreen());
        // This waits for the controls to exist, not for them to be shown.
        QTRY_VERIFY(_saver->find(QStringLiteral("radioControls")));
        check(QStringLiteral("radio"), QStringLiteral("controls"));
        if (QTest::currentTestFailed())
            return;
        QMetaObject::invokeMethod(_saver->find(QStringLiteral("radioStationsList")), "open");
        QTRY_VERIFY(opened(*_saver, QStringLiteral("radioStationsList")));
        check(QStringLiteral("radio"), QStringLiteral("stations"));
        if (QTest::currentTestFailed())
            return;
        closeDialog(QStringLiteral("radioStationsList"));
        // The object behind the radio actions is the request dialog's own state, which the cast
        // brings back. Another implementation in the scope would give null and stop the test at
        // the next line.
        auto* request = qobject_cast<RadioRequestDialogState*>(&_fx->scope->read(radioActionsProvider));
        QVERIFY(request);
        request->openForStation();
        QTRY_VERIFY(opened(*_saver, QStringLiteral("radioRequestDialog")));
        check(QStringLiteral("radio"), QStringLiteral("request"));
    }

    void werewolf()
    {
        QVERIFY(openChatScreen());
        auto* layer = layerState<WerewolfLayerState>(QStringLiteral("werewolfLayer"));
        QVERIFY(layer);
        // The join is a raw server line with the user's own nick in its prefix; the channel is
        // then made the current one. Both come before the clock moves, because the intro is waited
        // for only after the delays.
        _fx->engine().handleIncomingLine(QStringLiteral(":Nube!n@h JOIN #werewolf"));
        _fx->scope->read(currentChannelProvider).set(QStringLiteral("#werewolf"));
        // Time moves by hand in two steps, first the service's delay for join events and then 800
        // ms more, so the test doesn't sit through either delay.
        _fx->clock.advance(IRCService::kChannelJoinEventDelayMs);
        _fx->clock.advance(800);
        QTRY_VERIFY(opened(*_saver, QStringLiteral("werewolfIntroDialog")));
        check(QStringLiteral("werewolf"), QStringLiteral("intro"));
        if (QTest::currentTestFailed())
            return;
        // From here each dialog is reached from the one before, as a person would go: the intro's
        // button opens the command sheet, and its votekill chip opens the vote dialog.
        QVERIFY(click(QStringLiteral("werewolfIntroCommandsButton")));
        QTRY_VERIFY(opened(*_saver, QStringLiteral("werewolfSheet")));
        check(QStringLiteral("werewolf"), QStringLiteral("sheet"));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(click(QStringLiteral("werewolfChip_votekill")));
        QTRY_VERIFY(opened(*_saver, QStringLiteral("werewolfVoteDialog")));
        check(QStringLiteral("werewolf"), QStringLiteral("vote"));
    }

    // The aura burst over the whole window takes no input: it adds no
    // control to the tree. The poke (a tap takes it away) and a gift's card
    // (a person may close it) name what they offer.
    void effects()
    {
        QVERIFY(openChatScreen());
        // Collects a label, made of role and name, for each control now in the tree. Nodes with
        // other roles, such as plain text, are left out.
        const auto controls = [this] {
            QStringList found;
            for (const a11y_tree::Node& n : tree())
                if (a11y_tree::isControl(n.role))
                    found << a11y_tree::label(n.role, n.name);
            return found;
        };
        // The window settles before the list is taken, as a control that turned up late would look
        // like one added by the burst.
        QVERIFY(_saver->settle());
        const QStringList before = controls();
        // The burst glitters only with motion on.
        _fx->scope->read(reduceMotionProvider).setReduceMotion(false);
        // Choosing an aura sets off the burst, so motion has to be on before this line.
        _fx->scope->read(notificationSettingsProvider).setNickAura(QStringLiteral("stars"));
        QTRY_VERIFY(shown(QStringLiteral("auraBurst")));
        check(QStringLiteral("effects"), QStringLiteral("aura-burst"));
        if (QTest::currentTestFailed())
            return;
        // The comparison goes one way: a control that was not there before fails, while one that
        // has gone since is accepted.
        for (const QString& control : controls())
            QVERIFY2(before.contains(control), qPrintable(QStringLiteral("a control in the overlay: ") + control));
        shell::Router& router = shellRouter();
        // The result of offer() is verified each time, so a request that is not taken fails here
        // and not later as a missing node. Poke, gift card and kick follow one another without
        // being closed in between.
        QVERIFY(router.offer(shell::ShowPoke { QStringLiteral("Lirio") }));
        check(QStringLiteral("effects"), QStringLiteral("poke"), { { QAccessible::Button, QStringLiteral("Cerrar zumbido") } });
        if (QTest::currentTestFailed())
            return;
        QVERIFY(router.offer(shell::ShowGiftCard { QStringLiteral("🌹"), QStringLiteral("Rosa"), QStringLiteral("Lirio") }));
        check(QStringLiteral("effects"), QStringLiteral("gift"), { { QAccessible::Dialog, QStringLiteral("Regalos recibidos") } });
        if (QTest::currentTestFailed())
            return;
        QVERIFY(router.offer(shell::ShowKickOverlay { QStringLiteral("#orbelnet"), QStringLiteral("Flood en el canal") }));
        check(QStringLiteral("effects"), QStringLiteral("kick"));
    }

private slots:
    // Runs once before all the rows, because Qt keeps accessibility inactive until something asks
    // for it.
    void initTestCase() { turnAccessibilityOn(); }

    // One row per feature, so that a failure names its feature and a single one can be run by
    // itself. Each string has to be a key of the table in namesEveryControl().
    void namesEveryControl_data()
    {
        QTest::addColumn<QString>("feature");
        for (const char* feature :
             { "settings", "privacy", "robots", "emoji-roles", "staff", "pickers", "radio", "werewolf", "effects" })
            QTest::newRow(feature) << QString::fromLatin1(feature);
    }
    void namesEveryControl()
    {
        QFETCH(QString, feature);
        // The feature methods are not slots, so Qt Test doesn't run them by itself and they are
        // reached only through this table. A new feature needs its method, an entry here and a row
        // in the data function.
        const QHash<QString, void (TstAccessibleNamesTools::*)()> features {
            { "settings", &TstAccessibleNamesTools::settings },
            { "privacy", &TstAccessibleNamesTools::privacy },
            { "robots", &TstAccessibleNamesTools::robots },
            { "emoji-roles", &TstAccessibleNamesTools::emojiRoles },
            { "staff", &TstAccessibleNamesTools::staff },
            { "pickers", &TstAccessibleNamesTools::pickers },
            { "radio", &TstAccessibleNamesTools::radio },
            { "werewolf", &TstAccessibleNamesTools::werewolf },
            { "effects", &TstAccessibleNamesTools::effects },
        };
        walkFeature(feature, features);
    }
};

WL_SHOTS_MAIN(TstAccessibleNamesTools)
#include "tst_accessible_names_tools.moc"
