// Screenshots, rendered from the real QML into the build tree's artifacts
// folder for a person to look at. The chat screen's frame: its views (loading screen, header bar and menu,
// toast, dialogs), the side panels, the message area, reactions, the
// shortcut actions and the new-messages badge.

#include "shot_case.h"
#include "test_main.h"

#include <QQuickItem>

// Puts the chat screen's QML into scripted states and saves a picture of them, once for each theme
// row of a test. State comes from three directions: raw IRC lines handed to the engine, values set
// straight on the scope's providers, and properties or methods of the QML objects and their
// controllers. The tests share the saver and the fixture, whose scope, engine and hand-driven
// clock they all build on. The usual order is to prepare the providers, load a QML root, find its
// objects by name, trigger a change, wait until it shows, and only then save. Popups are closed
// again before the next state, so that they don't cover it.
class TstShotsChatFrame : public ShotCase {
    Q_OBJECT

private slots:
    // Qt Test runs the slot with the _data suffix before the test of the same name, then runs that
    // test once per row. QFETCH in the test reads the column called theme, so the column's name
    // and type must stay in step with it.
    void chatViews_data() { themeRows({ "Gloamtide", "Claro" }); }

    // The chat screen's loading screen before and after its delay; the
    // header bar with its menu open, wide and narrow; a toast; the exit and
    // server switch dialogs.
    void chatViews()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);
        // Emits the button's clicked signal directly, so neither pointer position nor focus
        // matters. QVERIFY2 returns from the lambda only: when the name isn't found the failure is
        // recorded, but chatViews itself carries on with its next statement.
        const auto clicked = [&](const QString& name) {
            QObject* button = s.find(name);
            QVERIFY2(button, qPrintable(name));
            QMetaObject::invokeMethod(button, "clicked");
        };

        QVERIFY(s.load(kWide, QUrl(QStringLiteral("qrc:/qt/qml/Wyrmlight/Chat/ChannelLoadingScreen.qml"))));
        QVERIFY(ScreenshotSaver::setTheme(*_fx->scope, theme));
        // This pointer belongs to the root loaded just above and is used only until the stage is
        // loaded further down. Objects of the stage have to be looked up after that second load.
        QObject* loading = s.view()->rootObject();
        loading->setProperty("channelName", QStringLiteral("#orbelnet"));
        saved(QStringLiteral("chat-loading"), QStringLiteral("connecting"));
        // Sets the late state by hand instead of waiting for the delay to pass. The retry button
        // becoming visible is the sign that the bindings have followed.
        loading->setProperty("takingLong", true);
        QTRY_VERIFY(s.find(QStringLiteral("loadingRetryButton"))->property("visible").toBool());
        saved(QStringLiteral("chat-loading"), QStringLiteral("taking-long"));
        // takingLong is still true from the step above, so the narrow picture shows the late state
        // too, now with a different text in the channel name's place.
        QVERIFY(s.resize(kChatNarrow));
        loading->setProperty("channelName", QStringLiteral("Conectando..."));
        saved(QStringLiteral("chat-loading"), QStringLiteral("narrow-taking-long"));

        QVERIFY(s.load(kWide, chatViewsStageUrl()));
        QVERIFY(ScreenshotSaver::setTheme(*_fx->scope, theme));
        QObject* header = s.find(QStringLiteral("stageHeader"));
        QVERIFY(header);
        // The entries come from the same function of ChatScreenState for this pair of flags. The
        // count of 14 checked after opening the menu belongs to these arguments and has to be
        // revised along with them.
        header->setProperty("menuItems", QVariant::fromValue(ChatScreenState::menuItemsFor(true, false)));
        header->setProperty("avatarColor", displayColorForNick(QStringLiteral("Nube"), *_fx->scope));
        // Copies the active profiles into the plain entries the dialog takes. The checks below use
        // profiles.at(1), so at least two profiles must be active; QList::at doesn't accept an
        // index outside the list.
        QList<ServerProfileEntry> profiles;
        for (const ServerProfile& profile : ServerProfile::activeProfiles())
            profiles << ServerProfileEntry { profile.id(), profile.label(), profile.useTls() };
        QObject* switchDialog = s.find(QStringLiteral("serverSwitchDialog"));
        QVERIFY(switchDialog);
        switchDialog->setProperty("profiles", QVariant::fromValue(profiles));

        clicked(QStringLiteral("chatMenuButton"));
        QObject* menu = s.find(QStringLiteral("chatMainMenu"));
        // A Qt Quick popup reports opened only once its enter transition has finished, so waiting
        // on it keeps a half-faded menu out of the picture.
        QTRY_VERIFY(menu->property("opened").toBool());
        // The typed rows: eleven entries and three dividers, "Salir" last.
        QCOMPARE(menu->property("count").toInt(), 14);
        QVERIFY(s.find(QStringLiteral("chatMenuItem_exit")));
        saved(QStringLiteral("chat-header"), QStringLiteral("menu"));
        QMetaObject::invokeMethod(menu, "close");
        // On the way out the test waits for visible, not opened: opened already turns false when
        // the exit transition starts, while the popup is still painted until visible does.
        QTRY_VERIFY(!menu->property("visible").toBool());

        QObject* toasts = s.find(QStringLiteral("stageToasts"));
        // The arguments are wrapped as QVariant because a QML function with untyped parameters is
        // exposed to C++ with that type; invokeMethod would not match a QString or int signature.
        QMetaObject::invokeMethod(toasts, "show", Q_ARG(QVariant, QStringLiteral("Tema cambiado a ") + theme),
                                  Q_ARG(QVariant, 1500));
        // Full opacity marks the end of the fade-in. Saving earlier would catch the toast half
        // transparent.
        QTRY_COMPARE(s.find(QStringLiteral("toast_1"))->property("opacity").toDouble(), 1.0);
        saved(QStringLiteral("chat-toast"), QStringLiteral("shown"));
        // Waits until the toast object is gone altogether, so that it can't appear in the dialog
        // pictures that follow. It has to vanish within the default timeout of QTRY_VERIFY, five
        // seconds.
        QTRY_VERIFY(!s.find(QStringLiteral("toast_1")));

        QObject* exitDialog = s.find(QStringLiteral("exitDialog"));
        QMetaObject::invokeMethod(exitDialog, "open");
        QTRY_VERIFY(exitDialog->property("opened").toBool());
        saved(QStringLiteral("chat-exit-dialog"), QStringLiteral("open"));
        QMetaObject::invokeMethod(exitDialog, "close");
        QTRY_VERIFY(!exitDialog->property("visible").toBool());

        QMetaObject::invokeMethod(switchDialog, "open");
        QTRY_VERIFY(switchDialog->property("opened").toBool());
        saved(QStringLiteral("chat-switch-dialog"), QStringLiteral("no-selection"));
        QObject* combo = s.find(QStringLiteral("serverSwitchCombo"));
        // The combo's list is a popup of its own with its own transitions, separate from the
        // dialog around it. It is therefore opened, awaited and closed on its own, and the last
        // picture shows the field without the list over it.
        auto* comboPopup = combo->property("popup").value<QObject*>();
        QMetaObject::invokeMethod(comboPopup, "open");
        QTRY_VERIFY(comboPopup->property("opened").toBool());
        saved(QStringLiteral("chat-switch-dialog"), QStringLiteral("list"));
        QMetaObject::invokeMethod(comboPopup, "close");
        QTRY_VERIFY(!comboPopup->property("visible").toBool());
        combo->setProperty("currentIndex", 1);
        // The typed profiles give the field its value and its label.
        QCOMPARE(combo->property("currentValue").toString(), profiles.at(1).id);
        QCOMPARE(combo->property("currentText").toString(), profiles.at(1).label);
        // Confirming becomes possible with a server chosen; the index set above stands in for
        // picking the second row of the list.
        QVERIFY(s.find(QStringLiteral("serverSwitchConfirm"))->property("enabled").toBool());
        saved(QStringLiteral("chat-switch-dialog"), QStringLiteral("chosen"));
        QMetaObject::invokeMethod(switchDialog, "close");
        QTRY_VERIFY(!switchDialog->property("visible").toBool());

        // The narrowest window: the title keeps its room, the menu fits.
        QVERIFY(s.resize(kChatNarrow));
        // The stage was only resized, not loaded again, so the menu pointer found earlier still
        // refers to the menu that this click opens.
        clicked(QStringLiteral("chatMenuButton"));
        QTRY_VERIFY(menu->property("opened").toBool());
        saved(QStringLiteral("chat-header"), QStringLiteral("narrow-menu"));
    }

    void chatReactions_data() { themeRows({ "Gloamtide", "Claro" }); }

    // What the chat screen opens on the engine's events: the refused JOIN
    // with and without the key field, the invitation to a multi-room, the
    // own nick change's snack bar and the call question.
    void chatReactions()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);
        // Closes a dialog and waits until it is really off the screen. That matters most for
        // joinFailureDialog, which is opened twice: without the wait, the second check of opened
        // could be met by the first opening, and the picture for 473 would still show 475. The
        // name must exist, since the result of find is used unchecked.
        const auto closed = [&](const QString& name) {
            QObject* dialog = s.find(name);
            QMetaObject::invokeMethod(dialog, "close");
            QTRY_VERIFY(!dialog->property("visible").toBool());
        };
        ProviderScope& scope = *_fx->scope;
        // The server lines below are addressed to Nube, so the nickname has to be in place before
        // they are handled.
        scope.read(currentNicknameProvider).set(QStringLiteral("Nube"));
        scope.read(currentChannelProvider).set(QStringLiteral("#orbelnet"));
        // The chat itself behind the dialogs, not the loading screen.
        scope.read(connectionStatusProvider).set(true);
        QVERIFY(s.load(kWide));
        QVERIFY(ScreenshotSaver::setTheme(scope, theme));
        // Here the application's default root is loaded and told to go to the chat, so the screen
        // is looked up with a retry instead of being expected at once.
        QMetaObject::invokeMethod(s.view()->rootObject(), "showChat", Q_ARG(QVariant, QVariant(QString())));
        QTRY_VERIFY(s.find(QStringLiteral("chatScreen")));
        // The controller property is read as a plain QObject. qobject_cast yields null for any
        // other type, which the check after it turns into a clear failure.
        auto* chat = qobject_cast<ChatScreenState*>(s.find(QStringLiteral("chatScreen"))->property("controller").value<QObject*>());
        QVERIFY(chat);
        IRCService& engine = scope.read(ircServiceProvider);

        // 475 is the numeric for a wrong or missing channel key. This is the refusal a key can
        // solve, so the dialog offers the field, and the test also waits for its focus so that the
        // picture shows it ready for typing.
        engine.handleIncomingLine(QStringLiteral(":irc.test 475 Nube #privada :Cannot join channel (+k)"));
        QTRY_VERIFY(s.find(QStringLiteral("joinFailureDialog"))->property("opened").toBool());
        QTRY_VERIFY(s.find(QStringLiteral("joinFailureKeyField"))->property("activeFocus").toBool());
        saved(QStringLiteral("chat-join-failure"), QStringLiteral("475"));
        closed(QStringLiteral("joinFailureDialog"));

        // 473 means that the channel is invite-only. A key wouldn't help here, so this is the
        // variant without the field.
        engine.handleIncomingLine(QStringLiteral(":irc.test 473 Nube #club :Cannot join channel (+i)"));
        QTRY_VERIFY(s.find(QStringLiteral("joinFailureDialog"))->property("opened").toBool());
        saved(QStringLiteral("chat-join-failure"), QStringLiteral("473"));
        closed(QStringLiteral("joinFailureDialog"));

        engine.handleIncomingLine(QStringLiteral(":Bea!b@h INVITE Nube :#tertulia"));
        QTRY_VERIFY(s.find(QStringLiteral("invitationDialog"))->property("opened").toBool());
        saved(QStringLiteral("chat-invitation"), QStringLiteral("open"));
        closed(QStringLiteral("invitationDialog"));

        // Raises the controller's signal directly instead of feeding a NICK line, so this covers
        // how the snack bar looks and not how the change is detected. Text prefix, duration and
        // colour come from the chat_events constants.
        emit chat->coloredSnackBarRequested(chat_events::kNickChangedPrefix + QStringLiteral("Nube_"),
                                            chat_events::kNickChangedSnackMs, QColor::fromRgba(chat_events::kNickChangedColor));
        QTRY_VERIFY(s.find(QStringLiteral("chatSnack"))->property("opened").toBool());
        saved(QStringLiteral("chat-nick-snack"), QStringLiteral("shown"));
        QMetaObject::invokeMethod(s.find(QStringLiteral("chatSnack")), "close");

        // The link is built from the deployment's conference host instead of a fixed name, so the
        // message still counts as a call when that setting changes.
        engine.handleIncomingLine(QStringLiteral(":Bea!b@h PRIVMSG Nube :Te invita a una videollamada ")
                                  + deployment().conferenceHost() + QStringLiteral("/tertulia"));
        // The question comes only after a delay measured on the fixture's clock. Real waiting
        // inside QTRY_VERIFY doesn't replace this step.
        _fx->clock.advance(chat_events::kCallQuestionDelayMs);
        QTRY_VERIFY(s.find(QStringLiteral("callQuestionDialog"))->property("opened").toBool());
        saved(QStringLiteral("chat-call-question"), QStringLiteral("video"));
        // The dialog stays open during the resize, so the second picture shows the same question
        // laid out again for the narrow window.
        QVERIFY(s.resize(kChatNarrow));
        saved(QStringLiteral("chat-call-question"), QStringLiteral("narrow"));
        closed(QStringLiteral("callQuestionDialog"));
    }

    void chatSidePanels_data() { themeRows({ "Gloamtide", "Claro" }); }

    // The chat screen's side panels: every section of the channel list with
    // entries in each state, the user list under its headings and with a
    // search, the notification sheet of a channel and of a private
    // conversation, and the favourite messages empty and filled.
    void chatSidePanels()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        ProviderScope& scope = *_fx->scope;
        // This form fixes the picture group as well as the theme, so the calls below pass just the
        // name of the state.
        const auto saved = saverFor(QStringLiteral("chat-sidebars"), theme);

        IRCService& engine = _fx->engine();
        // Read for its effect alone, before the first line is fed: the messages that the lines
        // leave in this provider are the ones marked as favourites near the end.
        scope.read(messagesProvider);
        // Moves the clock on by one second before each line, so no two lines share a time. The
        // welcome arrives at +1 s, and the ten lines of the next call at +2 s to +11 s.
        const auto feed = [&](const QStringList& lines) {
            for (const QString& line : lines) {
                _fx->clock.setNowMs(_fx->clock.nowMs() + 1000);
                engine.handleIncomingLine(line);
            }
        };
        // The 001 welcome goes first because it is what registers the session; joins and messages
        // belong after it.
        feed({ QStringLiteral(":irc.test 001 Nube :Bienvenido") });
        scope.read(currentNicknameProvider).set(QStringLiteral("Nube"));
        // Three joined channels, five messages to fill the list, and names only for #ayuda. Its
        // 353 line holds ten nicks, the number expected of the user list later, so the two change
        // together. They cover the rank prefixes, plain nicks in both cases, one made of the
        // special characters IRC allows and one too long for its row.
        feed({
            QStringLiteral(":Nube!u@h JOIN #orbelnet"),
            QStringLiteral(":Nube!u@h JOIN #musica"),
            QStringLiteral(":Nube!u@h JOIN #ayuda"),
            QStringLiteral(":irc.test 353 Nube = #ayuda :@Nube ~Lola %Hopper +Voz Ana bea radiobot @tessalysong "
                           "[Zed]^`{}| Un_nick_muy_largo_que_no_cabe_en_la_lista"),
            QStringLiteral(":irc.test 366 Nube #ayuda :End"),
            QStringLiteral(":Carl!u@h PRIVMSG Nube :¿Vienes luego?"),
            QStringLiteral(":Bea!u@h PRIVMSG Nube :¡Hola!"),
            QStringLiteral(":Eva!u@h PRIVMSG Nube :Te paso el enlace"),
            QStringLiteral(":Dani!u@h PRIVMSG Nube :Gracias"),
            QStringLiteral(":Ana!u@h PRIVMSG #musica :Suena genial"),
        });
        // From here each conversation is given a different state: a favourite channel, a favourite
        // private and an archived one. The privates are named in lower case, although the lines
        // above have Bea, Eva and Carl as senders.
        scope.read(favoritesProvider).toggleFavorite(QStringLiteral("#orbelnet"));
        scope.read(favoritesProvider).toggleFavorite(QStringLiteral("bea"));
        scope.read(archivedPrivatesProvider).toggle(QStringLiteral("eva"));
        // Neither zoe nor #viejo occurs in the lines fed above, so these two are recent entries
        // without an open conversation behind them.
        scope.read(recentChannelsProvider).addRecent(QStringLiteral("zoe"));
        scope.read(recentChannelsProvider).addRecent(QStringLiteral("#viejo"));
        UnreadMessagesNotifier& unread = scope.read(unreadMessagesProvider);
        // Adds unread counts of different widths: 3 for a channel, 120 for a private, which needs
        // three digits, and 1 for the archived eva.
        for (int i = 0; i < 3; ++i)
            unread.incrementUnread(QStringLiteral("#musica"));
        for (int i = 0; i < 120; ++i)
            unread.incrementUnread(QStringLiteral("carl"));
        unread.incrementUnread(QStringLiteral("eva"));
        // #ayuda has to be the current channel because it is the one whose names were fed; the
        // user list would otherwise not reach its ten users.
        scope.read(currentChannelProvider).set(QStringLiteral("#ayuda"));
        scope.read(connectionStatusProvider).set(true);

        QVERIFY(s.load(QSize(1300, 860), QUrl(QStringLiteral("qrc:/qt/qml/Wyrmlight/Chat/ChatScreen.qml"))));
        QVERIFY(ScreenshotSaver::setTheme(scope, theme));
        // ChatScreen.qml is itself the root here, without the application around it, so the
        // controller is read from the root object and no showChat call is needed.
        auto* chat = qobject_cast<ChatScreenState*>(s.view()->rootObject()->property("controller").value<QObject*>());
        QVERIFY(chat);
        // The models may still be catching up after the load. indexOfEntry is negative while an
        // entry is absent, so both conditions are retried before the first picture.
        QTRY_VERIFY(chat->sidebars()->channelTree()->indexOfEntry(QStringLiteral("carl")) >= 0);
        QTRY_COMPARE(chat->sidebars()->userList()->userCount(), 10);
        QVERIFY(s.settle());
        saved(QStringLiteral("sections"));

        // The user list searched, and the private messages silenced.
        chat->sidebars()->userList()->setSearchQuery(QStringLiteral("a"));
        // A toggle, not a setter: it is called once more after the picture to end the silence, and
        // a call added or removed here would leave the sheets below in the opposite state.
        chat->sidebars()->channelTree()->toggleIgnoreAllPrivates();
        QVERIFY(s.settle());
        saved(QStringLiteral("search-and-silence"));
        chat->sidebars()->userList()->clearSearch();
        chat->sidebars()->channelTree()->toggleIgnoreAllPrivates();

        // The notification sheets of a channel and of a private conversation.
        QObject* sheet = s.find(QStringLiteral("notificationSheet"));
        QVERIFY(sheet);
        // One sheet object serves both conversations. It must be invisible before it is opened for
        // eva, or the check of opened could pass on the sheet still showing #musica.
        chat->sidebars()->channelTree()->openNotificationSheet(QStringLiteral("#musica"));
        QTRY_VERIFY(sheet->property("opened").toBool());
        QVERIFY(s.settle());
        saved(QStringLiteral("sheet-channel"));
        QMetaObject::invokeMethod(sheet, "close");
        QTRY_VERIFY(!sheet->property("visible").toBool());
        chat->sidebars()->channelTree()->openNotificationSheet(QStringLiteral("eva"));
        QTRY_VERIFY(sheet->property("opened").toBool());
        QVERIFY(s.settle());
        saved(QStringLiteral("sheet-private"));
        QMetaObject::invokeMethod(sheet, "close");
        QTRY_VERIFY(!sheet->property("visible").toBool());

        // The favourite messages: none yet, then two.
        QObject* favorites = s.find(QStringLiteral("favoritesDialog"));
        QVERIFY(favorites);
        chat->openFavorites();
        QTRY_VERIFY(favorites->property("opened").toBool());
        QVERIFY(s.settle());
        saved(QStringLiteral("favorites-empty"));
        QMetaObject::invokeMethod(favorites, "close");
        QTRY_VERIFY(!favorites->property("visible").toBool());
        const QList<IRCMessage>& stored = scope.read(messagesProvider).state();
        // System lines such as joins are left out. This is a toggle as well, so it relies on the
        // favourites being empty at this point, as the picture before it shows.
        for (const IRCMessage& m : stored)
            if (!m.isSystem())
                scope.read(favoriteMessagesProvider).toggleFavorite(m);
        chat->openFavorites();
        QTRY_VERIFY(favorites->property("opened").toBool());
        QVERIFY(s.settle());
        saved(QStringLiteral("favorites-filled"));
        QMetaObject::invokeMethod(favorites, "close");
        QTRY_VERIFY(!favorites->property("visible").toBool());

        // A narrow window keeps the panels usable.
        QVERIFY(s.resize(QSize(700, 720)));
        saved(QStringLiteral("narrow"));
        // Comes after the last picture, so that all of them show the connected state.
        scope.read(connectionStatusProvider).set(false);
    }

    void chatMessageArea_data() { themeRows({ "Gloamtide", "Claro" }); }

    // The message area and the topic bar on a connected screen: no
    // conversation, a channel left, a busy channel (pinned strip, loading
    // and typing lines, the new-messages badge, a pending line) with the
    // moderation menu open and its key dialog, a channel without a topic,
    // a private conversation.
    void chatMessageArea()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);
        ProviderScope& scope = *_fx->scope;
        // A server on the loopback interface gives the engine a real connection. It must be
        // listening before its address is put into the deployment settings, and the settings must
        // be in place before connect is called.
        ScriptedIrcServer server;
        QVERIFY(server.listen());
        DeploymentSettings::setInstance(loopbackDeploymentSettings(server.address()));
        IRCService& engine = scope.read(ircServiceProvider);
        MessagesNotifier& messages = scope.read(messagesProvider);
        // The outer optional tells whether the callback has run, the inner one whether it brought
        // an error. Empty means still waiting, a value holding nothing means success, and a value
        // holding an AsyncError means failure. Hence the wait on has_value first and the negated
        // check on the inner one after it.
        std::optional<std::optional<AsyncError>> result;
        engine.connect(server.host(), QStringLiteral("Nube"), server.port(), false, std::nullopt,
                       [&](std::optional<AsyncError> e) { result = e; });
        QTRY_VERIFY(result.has_value());
        QVERIFY(!result->has_value());
        QVERIFY(server.waitForConnection());
        // Hands the text to the engine directly, not through the socket, so its effect is there
        // when the call returns; isRegistered can be checked right after the welcome without a
        // retry.
        const auto line = [&](const QString& text) { engine.handleIncomingLine(text); };
        line(QStringLiteral(":irc.test 001 Nube :Bienvenido"));
        QVERIFY(engine.isRegistered());
        scope.read(currentNicknameProvider).set(QStringLiteral("Nube"));

        QVERIFY(s.load(kWide));
        QVERIFY(ScreenshotSaver::setTheme(scope, theme));
        QMetaObject::invokeMethod(s.view()->rootObject(), "showChat", Q_ARG(QVariant, QVariant(QString())));
        QTRY_VERIFY(s.find(QStringLiteral("chatScreen")));
        auto* chat = qobject_cast<ChatScreenState*>(s.find(QStringLiteral("chatScreen"))->property("controller").value<QObject*>());
        QVERIFY(chat);
        // Confirms that the chat itself is on screen, since the states below are drawn inside it.
        QTRY_COMPARE(chat->view(), QStringLiteral("chat"));
        // No conversation (the first join, due later, put none on screen yet).
        scope.read(currentChannelProvider).set(std::nullopt);
        QTRY_VERIFY(s.find(QStringLiteral("chatEmptyState"))->property("visible").toBool());
        saved(QStringLiteral("chat-area"), QStringLiteral("empty"));

        // A channel the user was kicked from.
        scope.read(currentChannelProvider).set(QStringLiteral("#cine"));
        // No JOIN for #cine is ever fed; making it the current channel without being in it is
        // enough for the left state.
        QTRY_VERIFY(s.find(QStringLiteral("chatLeftState"))->property("visible").toBool());
        saved(QStringLiteral("chat-area"), QStringLiteral("left"));

        // A busy channel: topic, key, an operator's rank, translation on.
        line(QStringLiteral(":Nube!n@h.example JOIN #orbelnet"));
        line(QStringLiteral(":irc.test 332 Nube #orbelnet :Bienvenidos a Orbelnet · normas en la web · sed amables"));
        // The @ before Nube is what gives the user operator rank in this channel; the other three
        // are plain members.
        line(QStringLiteral(":irc.test 353 Nube = #orbelnet :@Nube Bea Carlos Dani"));
        // With +k the last parameter is the key itself, so from here on the channel has one.
        line(QStringLiteral(":Bea!b@h.example MODE #orbelnet +k secreto123"));
        scope.read(translationEnabledChannelsProvider).setEnabled(QStringLiteral("#orbelnet"), true);
        // One base for the channel's time stamps keeps them in order: the pins lie 5 and 4 seconds
        // before it, the forty messages run from now to now + 39 ms, and the three late ones from
        // now + 100 to now + 102.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        const QStringList people { QStringLiteral("Bea"), QStringLiteral("Carlos"), QStringLiteral("Dani") };
        // The senders take turns: i = 0 is Bea, 1 Carlos, 2 Dani, 3 Bea again. The text counts
        // from 1, so the last message is number 40.
        for (int i = 0; i < 40; ++i)
            messages._onMessage(IRCMessage(people.at(i % 3), QStringLiteral("#orbelnet"),
                                           QStringLiteral("Mensaje número %1 de la conversación").arg(i + 1), now + i));
        auto& pins = scope.read(pinnedMessagesProvider);
        pins.togglePinned(IRCMessage(QStringLiteral("Bea"), QStringLiteral("#orbelnet"),
                                     QStringLiteral("Recordad: el sábado hay quedada en el canal de voz a las 21:00"), now - 5000));
        pins.togglePinned(IRCMessage(QStringLiteral("Carlos"), QStringLiteral("#orbelnet"),
                                     QStringLiteral("Normas del canal: respeto ante todo"), now - 4000));
        scope.read(currentChannelProvider).set(QStringLiteral("#orbelnet"));
        QTRY_VERIFY(s.find(QStringLiteral("topicFormA"))->property("visible").toBool());
        QObject* list = s.find(QStringLiteral("chatMessageList"));
        // At least 40 and not exactly 40, which leaves room for rows other than the forty
        // messages.
        QTRY_VERIFY(list->property("count").toInt() >= 40);
        QVERIFY(s.settle());
        // Scrolled up, three more lines arrive; the older page is on its
        // way; Bea types; an own line waits for its delay.
        list->setProperty("contentY", list->property("newestY").toDouble() - 300);
        // The position set above is 300 pixels short of the newest one. The controller must have
        // noticed this before the next messages arrive, because they count as unseen only while
        // the user is scrolled away.
        QTRY_VERIFY(chat->scrolledAwayFromBottom());
        for (int i = 0; i < 3; ++i)
            messages._onMessage(IRCMessage(QStringLiteral("Dani"), QStringLiteral("#orbelnet"),
                                           QStringLiteral("Nuevo %1").arg(i + 1), now + 100 + i));
        QTRY_COMPARE(chat->unseenMessageCount(), 3);
        // The loading and typing lines are switched on through their providers; no history request
        // or typing notice is sent.
        scope.read(historyLoadingProvider).mark(QStringLiteral("#orbelnet"));
        scope.read(typingIndicatorProvider).setTyping(QStringLiteral("#orbelnet"), QStringLiteral("Bea"));
        QTRY_VERIFY(s.find(QStringLiteral("newMessagesBadge"))->property("visible").toBool());
        saved(QStringLiteral("chat-area"), QStringLiteral("busy"));

        // Back at the newest message, with a pending own line.
        messages._onMessage(IRCMessage(QStringLiteral("Nube"), QStringLiteral("#orbelnet"), QStringLiteral("Esto sale en unos segundos"),
                                       _fx->clock.nowMs(), { .isPending = true, .pendingId = QStringLiteral("p1"), .delaySeconds = 5 }));
        // The pending line was added before the jump, so it is the newest row that the jump has to
        // reach.
        chat->messageArea()->jumpToBottom();
        QTRY_VERIFY(!s.find(QStringLiteral("newMessagesBadge"))->property("visible").toBool());
        // newestY moves as rows are added or measured, so it is read afresh on each retry, and a
        // gap of up to 24 pixels counts as the bottom: with newestY at 1000, a contentY of 980
        // passes and 970 doesn't.
        QTRY_VERIFY(qAbs(list->property("newestY").toDouble() - list->property("contentY").toDouble()) <= 24);
        saved(QStringLiteral("chat-area"), QStringLiteral("pending"));

        // The moderation menu, then the key dialog.
        QMetaObject::invokeMethod(s.find(QStringLiteral("moderationMenuButton")), "clicked");
        QTRY_VERIFY(s.find(QStringLiteral("moderationMenu"))->property("opened").toBool());
        saved(QStringLiteral("chat-topic"), QStringLiteral("a-menu"));
        // Its key row closes it and opens the key dialog.
        QObject* menu = s.find(QStringLiteral("moderationMenu"));
        // Walks the menu's rows until the one with the wanted object name turns up. item starts as
        // null on every pass, so an index that yields nothing is skipped, and the check after the
        // loop fails cleanly if no row matched.
        QQuickItem* keyItem = nullptr;
        for (int i = 0; i < menu->property("count").toInt() && !keyItem; ++i) {
            QQuickItem* item = nullptr;
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, i));
            if (item && item->objectName() == u"moderationItem_key")
                keyItem = item;
        }
        QVERIFY(keyItem);
        // Emitting triggered runs the row's own handler, and the checks below then confirm both of
        // its results.
        QVERIFY(QMetaObject::invokeMethod(keyItem, "triggered"));
        QTRY_VERIFY(!s.find(QStringLiteral("moderationMenu"))->property("visible").toBool());
        QTRY_VERIFY(s.find(QStringLiteral("channelKeyDialog"))->property("opened").toBool());
        saved(QStringLiteral("chat-key-dialog"), QStringLiteral("open"));
        QMetaObject::invokeMethod(s.find(QStringLiteral("channelKeyDialog")), "close");
        QTRY_VERIFY(!s.find(QStringLiteral("channelKeyDialog"))->property("visible").toBool());
        chat->topicBar()->requestClearHistory();
        QTRY_VERIFY(s.find(QStringLiteral("clearChannelHistoryDialog"))->property("opened").toBool());
        saved(QStringLiteral("chat-clear-history-dialog"), QStringLiteral("open"));
        // Confirming has two visible results, the dialog closing and the snack bar opening. Both
        // are awaited, so the picture shows the emptied channel with its notice and no dialog on
        // top.
        QMetaObject::invokeMethod(s.find(QStringLiteral("clearChannelHistoryConfirm")), "clicked");
        QTRY_VERIFY(!s.find(QStringLiteral("clearChannelHistoryDialog"))->property("visible").toBool());
        QTRY_VERIFY(s.find(QStringLiteral("chatSnack"))->property("opened").toBool());
        saved(QStringLiteral("chat-area"), QStringLiteral("cleared"));

        // A channel without a topic (translation on), and a private conversation.
        line(QStringLiteral(":Nube!n@h.example JOIN #charla"));
        scope.read(translationEnabledChannelsProvider).setEnabled(QStringLiteral("#charla"), true);
        scope.read(currentChannelProvider).set(QStringLiteral("#charla"));
        QTRY_VERIFY(s.find(QStringLiteral("topicFormB"))->property("visible").toBool());
        saved(QStringLiteral("chat-topic"), QStringLiteral("b"));
        // A message sent to Nube belongs to the conversation with its sender, so the current
        // channel is then set to bea, not to the user's own nick.
        line(QStringLiteral("@msgid=p1 :Bea!b@h.example PRIVMSG Nube :¿Tienes un momento?"));
        scope.read(currentChannelProvider).set(QStringLiteral("bea"));
        QTRY_VERIFY(s.find(QStringLiteral("topicFormC"))->property("visible").toBool());
        saved(QStringLiteral("chat-topic"), QStringLiteral("c"));
    }

    void chatShortcutActions_data() { themeRows({ "Gloamtide", "Claro" }); }

    // "Unirse a canal" as the join key opens it, and a jumped-to message
    // highlighted in the list.
    void chatShortcutActions()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);

        ProviderScope& scope = *_fx->scope;
        joinOrbelnetAsNube();
        // openChat takes the theme and returns the controller, so this test has no load or
        // setTheme call of its own.
        ChatScreenState* chat = openChat(theme);
        QVERIFY(chat);
        for (const QString& text : { QStringLiteral("Buenas a todos"), QStringLiteral("¿Alguien sabe de la quedada?"),
                                     QStringLiteral("El sábado a las seis") })
            _fx->engine().handleIncomingLine(QStringLiteral(":Lirio!l@h PRIVMSG #orbelnet :") + text);
        // Row 1 is the target of the jump below, so the rows must have arrived before it is read.
        QTRY_VERIFY(chat->messageArea()->rows()->rowCount() >= 3);

        QObject* dialog = s.find(QStringLiteral("joinChannelDialog"));
        QVERIFY(dialog);
        // Calls the controller's handler directly; no key press is simulated.
        chat->handleNewChannel();
        QTRY_VERIFY(dialog->property("opened").toBool());
        saved(QStringLiteral("chat-join-channel"), QStringLiteral("open"));
        QMetaObject::invokeMethod(dialog, "close");
        QTRY_VERIFY(!dialog->property("visible").toBool());

        // Copied by value, so the target stays the same whatever happens to the rows while the
        // jump is under way.
        const IRCMessage target = *chat->messageArea()->rows()->messageAtRow(1);
        chat->jumpToMessage(target);
        // The jump isn't carried out within jumpToMessage but by an attempt timed on the fixture's
        // clock, so without this step there would be no highlight to check.
        _fx->clock.advance(ChatScreenState::kDeepLinkAttemptMs);
        QVERIFY(chat->deepLinkHighlight());
        QVERIFY(chat->isDeepLinkRow(1));
        // The scrolling runs in real time, unlike the attempt and the highlight. This needs a true
        // wait, with 100 ms to spare, so that the list is at rest in the picture.
        QTest::qWait(ChatScreenState::kDeepLinkScrollMs + 100);
        saved(QStringLiteral("chat-jumped-to-message"), QStringLiteral("highlighted"));
        // Lets the highlight run out only after the picture has been saved.
        _fx->clock.advance(ChatScreenState::kDeepLinkHighlightMs);
        scope.read(connectionStatusProvider).set(false);
    }

    void newMessagesBadge_data() { themeRows({ "Oscuro", "Claro" }); }

    // The jump-to-newest badge without a pill, with 7 and with "99+": still
    // (animations reduced), then mid-pulse, near the glow's peak.
    void newMessagesBadge()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);
        QVERIFY(ScreenshotSaver::setTheme(*_fx->scope, theme));
        QVERIFY(s.load(QSize(520, 200), stageUrl(QStringLiteral("NewMessagesBadgeStage.qml"))));
        QVERIFY(s.settle());
        saved(QStringLiteral("new-messages-badge"), QStringLiteral("still"));

        // Turning reduced motion off is what lets the pulse run; the picture above needed it on.
        _fx->scope->read(reduceMotionProvider).setReduceMotion(false);
        // Advances one ticker period at a time, so the badge gets seven separate ticks. The number
        // decides which phase of the pulse is saved, so a change to the period or the pulse calls
        // for another look at it.
        for (int i = 0; i < 7; ++i)
            _fx->clock.advance(SharedTicker::kUiPeriodMs);
        QVERIFY(s.settle());
        saved(QStringLiteral("new-messages-badge"), QStringLiteral("pulse"));
        // Puts back the setting under which the still picture is taken.
        _fx->scope->read(reduceMotionProvider).setReduceMotion(true);
    }
};

// The class has Q_OBJECT and is defined in a .cpp file, so the code moc generates for it must be
// included here, after the definition; without it the program would not link.
WL_SHOTS_MAIN(TstShotsChatFrame)
#include "tst_shots_chat_frame.moc"
