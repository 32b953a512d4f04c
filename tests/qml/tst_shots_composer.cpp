// Screenshots, rendered from the real QML into the build tree's artifacts
// folder for a person to look at. The composer: its modes, format toggles, suggestions, the nick style
// sheet and the emoji picker.

#include "shot_case.h"
#include "test_main.h"

// Feeds a chat session with made-up IRC lines and provider values, opens the real chat screen or
// the emoji picker's stage, brings it into one state after another and saves a picture of each.
// Most slots run once per theme from their _data slot: they seed the scope, open the screen,
// change state through the composer, the settings or a QML signal, wait with QTRY_ until a
// property shows that the interface has followed, and only then save. That wait is the important
// part, because a picture taken earlier would show the previous state or a half-finished
// transition. Steps within a slot share one scope and one screen, so each closes its menu or
// dialog, or puts back its setting, where the next picture must not show it. The checks guard the
// states being photographed; nothing here compares pixels.
class TstShotsComposer : public ShotCase {
    Q_OBJECT

private slots:
    void chatComposer_data() { themeRows({ "Gloamtide", "Claro" }); }

    // The composer under a channel and under a private conversation (with
    // its NOTICE toggle), its quick-reply menu open, and a toast of a
    // command.
    void chatComposer()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        // saverFor(theme) gives a callable that takes a group name and a state name; the emoji
        // slots bind the group as well and pass only the state.
        const auto saved = saverFor(theme);

        ProviderScope& scope = *_fx->scope;
        // The nick is the same one the 001, JOIN and NAMES lines below use, so the JOIN is our own
        // and not that of another user.
        scope.read(currentNicknameProvider).set(QStringLiteral("Nube"));
        scope.read(currentChannelProvider).set(QStringLiteral("#orbelnet"));
        // In the channel, so the list shows its lines.
        _fx->engine().handleIncomingLine(QStringLiteral(":irc.test 001 Nube :Bienvenido"));
        _fx->engine().handleIncomingLine(QStringLiteral(":Nube!n@h JOIN #orbelnet"));
        _fx->engine().handleIncomingLine(QStringLiteral(":irc.test 353 Nube = #orbelnet :Nube Bea @Ana"));
        // Addressed to Nube and not to the channel, so it belongs to the private conversation with
        // Bea that is shown further down.
        _fx->engine().handleIncomingLine(QStringLiteral(":Bea!b@h PRIVMSG Nube :¿Te apuntas?"));
        scope.read(quickRepliesProvider).addQuickReply(QStringLiteral("¡Buenos días a todos!"));
        scope.read(quickRepliesProvider).addQuickReply(QStringLiteral("Vuelvo en cinco minutos"));
        MessagesNotifier& messages = scope.read(messagesProvider);
        // One reading of the clock serves both the channel message and the scheduled messages
        // below, which are due at now + 3'600'000 ms, one hour later.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // Handed straight to the notifier, without going through the engine as the raw lines above
        // do, so the test sets the timestamp itself.
        messages._onMessage(IRCMessage(QStringLiteral("Bea"), QStringLiteral("#orbelnet"), QStringLiteral("¿Alguien para una partida?"), now));
        ChatScreenState* chat = openChat(theme);
        QVERIFY(chat);

        // The line break makes this a two-line draft, so the picture shows the field with more
        // than one line.
        chat->composer()->setText(QStringLiteral("Yo me apunto, dadme un minuto\ny preparo la mesa"));
        saved(QStringLiteral("chat-composer"), QStringLiteral("channel"));

        // Per-letter nick colours paint the field's text in the own nick's
        // letter colours.
        {
            NotificationSettingsNotifier& settings = scope.read(notificationSettingsProvider);
            const QuietNickStyle quiet(settings);
            settings.setNickLetterColors(true);
            // The palette is empty while letter colours are off; a filled one is the sign that the
            // setting has reached the composer.
            QTRY_VERIFY(!chat->composer()->letterPalette().isEmpty());
            saved(QStringLiteral("chat-composer"), QStringLiteral("letter-colours"));
            // Off again before the next pictures, which show the draft without letter colours.
            settings.setNickLetterColors(false);
        }

        // A nick in place of a channel name makes this a private conversation. The NOTICE toggle
        // becoming visible tells that the composer has followed the switch.
        scope.read(currentChannelProvider).set(QStringLiteral("Bea"));
        QTRY_VERIFY(s.find(QStringLiteral("composerNoticeToggle"))->property("visible").toBool());
        saved(QStringLiteral("chat-composer"), QStringLiteral("private"));

        QObject* menu = s.find(QStringLiteral("composerQuickReplyMenu"));
        QVERIFY(menu);
        // Invoking the signal runs the button's QML handler without a simulated mouse event, so
        // the button's position in the window does not matter.
        QMetaObject::invokeMethod(s.find(QStringLiteral("composerQuickRepliesButton")), "clicked");
        // On a Qt Quick Controls popup, opened turns true only once the enter transition is over,
        // and visible turns false only after the exit one. That is why opening waits on the first
        // and closing on the second.
        QTRY_VERIFY(menu->property("opened").toBool());
        saved(QStringLiteral("chat-composer"), QStringLiteral("quick-replies"));
        QMetaObject::invokeMethod(menu, "close");
        QTRY_VERIFY(!menu->property("visible").toBool());

        // send() reports true for a command that does not exist too; the outcome is seen in the
        // toast. Full opacity is awaited so that the picture does not catch it while fading in.
        QVERIFY(chat->composer()->send(QStringLiteral("/nosuchword")));
        QTRY_COMPARE(s.find(QStringLiteral("toast_1"))->property("opacity").toDouble(), 1.0);
        saved(QStringLiteral("chat-composer"), QStringLiteral("toast"));

        // The attachment menu with two scheduled messages for Bea, and the
        // call menu of a private conversation.
        ScheduledMessagesService* scheduled = chat->scheduledMessagesService();
        QVERIFY(scheduled);
        for (const QString& text : { QStringLiteral("¡Feliz cumpleaños!"), QStringLiteral("Recuerda la partida") })
            QVERIFY(scheduled->scheduleMessage(QStringLiteral("Bea"), text, now + 3'600'000).ok());
        QObject* attachments = s.find(QStringLiteral("composerAttachmentMenu"));
        QVERIFY(attachments);
        QMetaObject::invokeMethod(s.find(QStringLiteral("composerAttachButton")), "clicked");
        QTRY_VERIFY(attachments->property("opened").toBool());
        // Both messages were scheduled for Bea, whose conversation is open, so the menu must count
        // 2 before its picture is taken.
        QCOMPARE(attachments->property("scheduled").toInt(), 2);
        saved(QStringLiteral("chat-composer"), QStringLiteral("attachment-menu"));
        QMetaObject::invokeMethod(attachments, "close");
        QTRY_VERIFY(!attachments->property("visible").toBool());
        // Removes the two pending messages once their picture is saved, so they do not stay behind
        // in the later steps.
        scheduled->clearAllScheduledMessages();

        QObject* calls = s.find(QStringLiteral("composerCallMenu"));
        QVERIFY(calls);
        QMetaObject::invokeMethod(s.find(QStringLiteral("composerCallButton")), "clicked");
        QTRY_VERIFY(calls->property("opened").toBool());
        saved(QStringLiteral("chat-composer"), QStringLiteral("call-menu"));
        QMetaObject::invokeMethod(calls, "close");
        QTRY_VERIFY(!calls->property("visible").toBool());

        // "/alias" alone lists the saved aliases.
        CommandAliasesNotifier& aliases = scope.read(commandAliasesProvider);
        aliases.setAlias(QStringLiteral("saludo"), QStringLiteral("/me saluda a $1 con una reverencia"));
        aliases.setAlias(QStringLiteral("ayuda"), QStringLiteral("/msg NickServ HELP"));
        // The Spanish text says what to look for in the picture: an alias too long for the dialog,
        // cut with an ellipsis on its second line.
        aliases.setAlias(QStringLiteral("largo"),
                         QStringLiteral("/me cuenta una historia muy larga que no cabe en una sola línea del diálogo y sigue "
                                        "y sigue hasta que el diálogo la corta con puntos suspensivos en la segunda línea "
                                        "porque nadie quiere leer tanto de una vez"));
        QObject* aliasList = s.find(QStringLiteral("aliasListDialog"));
        QVERIFY(aliasList);
        // The result of send() is not used here; the list dialog opening is what proves that the
        // bare command was understood.
        chat->composer()->send(QStringLiteral("/alias"));
        QTRY_VERIFY(aliasList->property("opened").toBool());
        saved(QStringLiteral("chat-composer"), QStringLiteral("alias-list"));
        QMetaObject::invokeMethod(aliasList, "close");
        QTRY_VERIFY(!aliasList->property("visible").toBool());

        // The radio channel's song request, and simple mode there.
        scope.read(currentChannelProvider).set(QStringLiteral("#tessalyradio"));
        // This button is the sign that the composer has moved from the private conversation to the
        // radio channel.
        QTRY_VERIFY(s.find(QStringLiteral("composerSongRequestButton"))->property("visible").toBool());
        saved(QStringLiteral("chat-composer"), QStringLiteral("radio"));
        // toggle() flips the current value, so the wait for the hidden emoji button holds only if
        // simple mode was off before. The second toggle() brings it back to off.
        scope.read(simpleModeProvider).toggle();
        QTRY_VERIFY(!s.find(QStringLiteral("composerEmojiButton"))->property("visible").toBool());
        saved(QStringLiteral("chat-composer"), QStringLiteral("simple-mode"));
        scope.read(simpleModeProvider).toggle();
        // Changed only after the last picture, so that none of them shows the chat as
        // disconnected.
        scope.read(connectionStatusProvider).set(false);
    }

    void chatFormatToggles_data() { themeRows({ "Gloamtide", "Claro" }); }

    // The composer's format toolbar row with bold, underline and a colour on,
    // and the "Color mIRC" dialog.
    void chatFormatToggles()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);

        ProviderScope& scope = *_fx->scope;
        // Has to come before openChat(), so that the screen opens with the channel already joined.
        joinOrbelnetAsNube();
        ChatScreenState* chat = openChat(theme);
        QVERIFY(chat);

        ComposerFormats& formats = *chat->composer()->formats();
        // The toolbar and the two formats are flipped, not set, so this relies on a new composer
        // starting with all three off. Calling one of them twice would undo it.
        formats.toggleFormatToolbar();
        formats.toggleActiveFormat(composer::kBoldCode);
        formats.toggleActiveFormat(composer::kUnderlineCode);
        formats.chooseColor(4);
        chat->composer()->setText(QStringLiteral("Hola a todos"));
        QTRY_VERIFY(s.find(QStringLiteral("composerFormatToolbar"))->property("visible").toBool());
        saved(QStringLiteral("chat-format-toolbar"), QStringLiteral("active"));

        // The dialog object exists before it is shown, so it can be looked up once and then polled
        // while it opens and closes.
        QObject* dialog = s.find(QStringLiteral("mircColorDialog"));
        QVERIFY(dialog);
        formats.openFormatColorPicker();
        QTRY_VERIFY(dialog->property("opened").toBool());
        saved(QStringLiteral("chat-mirc-colors"), QStringLiteral("open"));
        QMetaObject::invokeMethod(dialog, "close");
        QTRY_VERIFY(!dialog->property("visible").toBool());
        scope.read(connectionStatusProvider).set(false);
    }

    void chatSuggestions_data() { themeRows({ "Gloamtide", "Claro" }); }

    // The completion pop-ups over the composer: the commands of "/" with the
    // second row highlighted, and the nicks of the channel for "@a".
    void chatSuggestions()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);

        ProviderScope& scope = *_fx->scope;
        joinOrbelnetAsNube();
        // Gives the pop-up a long list to work with: many nicks starting with A beside some that
        // do not, with the @ and + prefixes of the NAMES reply and one nick in brackets.
        _fx->engine().handleIncomingLine(
            QStringLiteral(":irc.test 353 Nube = #orbelnet :Nube Bea @Ana Alba Albert +Amaranta Arcadio [Astro] Aurelio Brisa"));
        // In IRC, 366 ends the NAMES reply that the 353 line began.
        _fx->engine().handleIncomingLine(QStringLiteral(":irc.test 366 Nube #orbelnet :End of /NAMES list."));
        scope.read(commandAliasesProvider).setAlias(QStringLiteral("saludo"), QStringLiteral("/me saluda a $1 con una reverencia"));
        MessagesNotifier& messages = scope.read(messagesProvider);
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        messages._onMessage(IRCMessage(QStringLiteral("Bea"), QStringLiteral("#orbelnet"), QStringLiteral("¿Quién viene a la partida?"), now));
        ChatScreenState* chat = openChat(theme);
        QVERIFY(chat);
        ChatComposer& composer = *chat->composer();

        chat->composer()->setText(QStringLiteral("/"));
        QTRY_VERIFY(s.find(QStringLiteral("commandSuggestionPopup"))->property("visible").toBool());
        // handleKey() must return true for both presses: the open pop-up takes the arrow key,
        // which otherwise would move the caret in the field. Two presses bring the highlight to
        // the second row.
        QVERIFY(composer.handleKey(Qt::Key_Down, 0, false));
        QVERIFY(composer.handleKey(Qt::Key_Down, 0, false));
        saved(QStringLiteral("chat-suggestions"), QStringLiteral("commands"));

        // Typed into the field, which reports its caret.
        chat->composer()->setText(QString());
        // Inserting at position 0 of the emptied field leaves the caret behind "@a", so the word
        // being completed is "@a" and not "hola".
        QVERIFY(QMetaObject::invokeMethod(s.find(QStringLiteral("chatComposerInput")), "insert", Q_ARG(int, 0),
                                          Q_ARG(QString, QStringLiteral("hola @a"))));
        QTRY_VERIFY(s.find(QStringLiteral("nickSuggestionPopup"))->property("visible").toBool());
        // The command pop-up of the previous step must be gone, or both would be in the picture.
        QVERIFY(!s.find(QStringLiteral("commandSuggestionPopup"))->property("visible").toBool());
        QVERIFY(composer.handleKey(Qt::Key_Down, 0, false));
        saved(QStringLiteral("chat-suggestions"), QStringLiteral("nicks"));
        scope.read(connectionStatusProvider).set(false);
    }

    void chatNickStyleSheet_data() { themeRows({ "Gloamtide", "Claro" }); }

    // The own-nick style sheet "Formato IRC" opened from the composer's
    // toolbar: its top (preview, swatches, sliders) with a palette colour
    // chosen, then scrolled to the aura tiles with one selected, and to its
    // end.
    void chatNickStyleSheet()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);

        ProviderScope& scope = *_fx->scope;
        joinOrbelnetAsNube();
        NotificationSettingsNotifier& settings = scope.read(notificationSettingsProvider);
        const QuietNickStyle quiet(settings);
        QVERIFY(openChat(theme));
        // Changed while the chat is open but before the sheet is, so the sheet's first picture
        // already shows this colour, aura and weight as chosen.
        settings.setNickColor(3);
        settings.setNickAura(QStringLiteral("fire"));
        settings.setNickBold(true);

        QObject* sheet = s.find(QStringLiteral("nickStyleSheet"));
        QVERIFY(sheet);
        QMetaObject::invokeMethod(s.find(QStringLiteral("composerNickStyleButton")), "clicked");
        QTRY_VERIFY(sheet->property("opened").toBool());
        saved(QStringLiteral("chat-nick-style"), QStringLiteral("top"));

        // Cast to QQuickItem because the arithmetic below needs height() and y(), which a plain
        // QObject does not have.
        auto* scroll = qobject_cast<QQuickItem*>(s.find(QStringLiteral("nickStyleScroll")));
        auto* auras = qobject_cast<QQuickItem*>(s.find(QStringLiteral("nickStyleAuras")));
        QVERIFY(scroll && auras);
        // The furthest the content can scroll. With a content height of 900 and a view of 500 it
        // is 400.
        const qreal maxY = scroll->property("contentHeight").toReal() - scroll->height();
        // Stops 40 above the tiles to leave some room over them, but not past the end, because a
        // Flickable accepts any contentY set from code. With maxY at 400, tiles at 300 give 260,
        // while tiles at 480 would give 440 and are held at 400.
        scroll->setProperty("contentY", std::min(maxY, auras->y() - 40));
        QTRY_VERIFY(scroll->property("contentY").toReal() > 0);
        saved(QStringLiteral("chat-nick-style"), QStringLiteral("auras"));
        // The end: the last tiles and the two buttons below them.
        scroll->setProperty("contentY", maxY);
        QTRY_COMPARE(scroll->property("contentY").toReal(), maxY);
        saved(QStringLiteral("chat-nick-style"), QStringLiteral("bottom"));

        QMetaObject::invokeMethod(sheet, "close");
        QTRY_VERIFY(!sheet->property("visible").toBool());
        scope.read(connectionStatusProvider).set(false);
    }

    void emojiPicker_data() { themeRows({ "Oscuro", "Gloamtide" }); }

    // The emoji picker: its first category, search results, every category
    // after a cleared search, and the aura tab with an aura chosen.
    void emojiPicker()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(QStringLiteral("emoji-picker"), theme);
        ProviderScope& scope = *_fx->scope;
        QVERIFY(s.load(QSize(420, 360), stageUrl(QStringLiteral("EmojiPickerStage.qml"))));
        QVERIFY(ScreenshotSaver::setTheme(scope, theme));
        // The named item is only the way in: the object with the counters and the methods called
        // below is in its picker property.
        QObject* picker = s.find(QStringLiteral("emojiPicker"))->property("picker").value<QObject*>();
        QVERIFY(picker);
        QObject* field = s.find(QStringLiteral("emojiSearchField"));
        saved(QStringLiteral("first-category"));

        // "cora" is the beginning of "corazón", heart, and must find something.
        field->setProperty("text", QStringLiteral("cora"));
        QTRY_VERIFY(picker->property("resultCount").toInt() > 0);
        saved(QStringLiteral("search"));
        field->setProperty("text", QStringLiteral("qqqzzz"));
        // The search before had results, so a count of 0 can only come from the new text and not
        // from a search that has yet to run.
        QTRY_COMPARE(picker->property("resultCount").toInt(), 0);
        saved(QStringLiteral("search-miss"));

        field->setProperty("text", QString());
        // resultCount was already 0 after the failed search and could not signal a change, so the
        // wait is on the body that the picker shows.
        QTRY_COMPARE(picker->property("body").toString(), QStringLiteral("categories"));
        saved(QStringLiteral("all-categories"));

        const QuietNickStyle quiet(scope.read(notificationSettingsProvider));
        QMetaObject::invokeMethod(picker, "openAuras");
        QMetaObject::invokeMethod(picker, "chooseAura", Q_ARG(QString, QStringLiteral("stars")));
        // The macro repeats the lookup itself, so the panel may be created at any moment after the
        // aura tab opens.
        QTRY_VERIFY(s.find(QStringLiteral("nickAuraPanel")));
        saved(QStringLiteral("auras"));
    }

    // The picker's "Zarpi" category, our own animated pictures, playing on
    // the shared picture tick: their first frames, then a few ticks later.
    void emojiPickerAnimated()
    {
        const QString theme = QStringLiteral("Oscuro");
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(QStringLiteral("emoji-picker"), theme);
        QVERIFY(s.load(QSize(420, 360), stageUrl(QStringLiteral("EmojiPickerStage.qml"))));
        QVERIFY(ScreenshotSaver::setTheme(*_fx->scope, theme));
        QObject* picker = s.find(QStringLiteral("emojiPicker"))->property("picker").value<QObject*>();
        QVERIFY(picker);
        QMetaObject::invokeMethod(picker, "selectCategory", Q_ARG(QString, QStringLiteral("Zarpi")));
        QTRY_COMPARE(picker->property("selectedCategory").toString(), QStringLiteral("Zarpi"));
        QVERIFY(s.settle());
        // The pictures are decoded on the scope's (manual) clock.
        const auto playing = [&] {
            // Collected anew on every call, because the grid may still be creating items between
            // two rounds of the loop below.
            QList<PacedGifImage*> gifs;
            // A std::function and not auto, since the lambda calls itself by name to walk down the
            // tree of visual children.
            const std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
                if (auto* gif = qobject_cast<PacedGifImage*>(item))
                    gifs.append(gif);
                for (QQuickItem* child : item->childItems())
                    collect(child);
            };
            collect(s.view()->rootObject());
            // all_of is true for an empty list, so without the first condition a grid with no
            // pictures yet would count as playing.
            return !gifs.isEmpty()
                && std::all_of(gifs.cbegin(), gifs.cend(), [](const PacedGifImage* g) { return !g->frame().isNull(); });
        };
        // Each round runs the work due on the manual clock, then lets the event loop turn for 10
        // ms. After 50 rounds, about half a second, it gives up and the check below fails instead
        // of the test hanging.
        for (int i = 0; i < 50 && !playing(); ++i) {
            _fx->clock.fireDue();
            QTest::qWait(10);
        }
        QVERIFY(playing());
        QVERIFY(SharedTicker::gifs().isRunning());
        saved(QStringLiteral("zarpi"));
        // Four separate steps of one period, with the event loop running after each, so the
        // pictures get their ticks one at a time and not as a single jump of four periods.
        for (int i = 0; i < 4; ++i) {
            _fx->clock.advance(SharedTicker::kGifsPeriodMs);
            QTest::qWait(10);
        }
        saved(QStringLiteral("zarpi-later"));
    }
};

// A class with Q_OBJECT in a .cpp file needs its generated .moc included after the class, as the
// next line does.
WL_SHOTS_MAIN(TstShotsComposer)
#include "tst_shots_composer.moc"
