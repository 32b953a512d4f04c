// Screenshots, rendered from the real QML into the build tree's artifacts
// folder for a person to look at. What the actions on one message open: replies and threads, the action
// dialogs, translations.

#include "shot_case.h"
#include "test_main.h"

// Opens the dialogs and sheets that belong to one message and saves a picture of each state, once
// per theme. Each test fills the channel with lines that carry known ids, texts or times, then
// calls the chat state in C++ and watches the QML object of the matching name until it reports
// itself open. Dialogs are closed and waited out before the next one opens, so that pictures don't
// overlap. The translation test also runs a local HTTPS server, whose slow answer leaves time to
// catch the waiting dialog.
class TstShotsMessageDialogs : public ShotCase {
    Q_OBJECT

private slots:
    void chatRepliesAndThreads_data() { themeRows({ "Oscuro", "Claro" }); }

    // Reactions and replies on a message: a reply's preview and its
    // "Mensaje original" dialog, the reaction picker, the reply dialog
    // typed and then refused (no server here: the text stays with the
    // reason), and the thread sheet with an answer and an action.
    void chatRepliesAndThreads()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);

        // Compact rows show no reply preview: the bubbles do.
        _fx->scope->read(messageFormatPreferencesProvider).setChannelFormat(MessageFormat::bubble);
        joinOrbelnetAsNube();
        ChatScreenState* chat = openChat(theme);
        QVERIFY(chat);
        const auto line = [this](const QString& l) { _fx->engine().handleIncomingLine(l); };
        // The msgid tag gives the question its id. The two lines after it name q0 in their reply
        // tag, and that is what ties them to it as a thread.
        line(QStringLiteral("@msgid=q0 :Lirio!u@h PRIVMSG #orbelnet :¿Alguien sabe a qué hora empieza el torneo de "
                            "ajedrez de esta tarde? En la web salen dos horarios distintos y no sé cuál vale"));
        line(QStringLiteral("@msgid=q1;+draft/reply-msgid=q0 :Bruma!u@h PRIVMSG #orbelnet :A las seis, lo acaban de "
                            "confirmar en el canal de avisos"));
        // The literal is split after \x01 on purpose: a hex escape takes all the hex digits that
        // follow, so in one piece it would swallow the A and C of ACTION.
        line(QStringLiteral("@msgid=q2;+draft/reply-msgid=q0 :Cierzo!u@h PRIVMSG #orbelnet :\x01"
                            "ACTION confirma: a las seis en punto\x01"));
        MessageListRows* rows = chat->messageArea()->rows();
        QTRY_VERIFY(rows->rowCount() >= 3);
        // The row is found by id, as its index depends on how many rows came after it. A message
        // without an id compares unequal, and -1 survives if nothing matches, which the check
        // after the loop catches.
        int rootRow = -1;
        for (int row = 0; row < rows->rowCount(); ++row)
            if (rows->messageAtRow(row)->messageId() == std::optional<QString>(QStringLiteral("q0")))
                rootRow = row;
        QVERIFY(rootRow >= 0);
        QTest::qWait(300);
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-replies"), QStringLiteral("preview"));

        // The previews live in the list's rows: found through the items.
        QQuickItem* preview = nullptr;
        // Walks the whole item tree but keeps just the first visible preview; the !preview test
        // stops later ones from replacing it.
        const std::function<void(QQuickItem*)> visit = [&](QQuickItem* item) {
            if (!preview && item->objectName() == QLatin1String("replyPreview") && item->isVisible())
                preview = item;
            for (QQuickItem* c : item->childItems())
                visit(c);
        };
        visit(s.view()->rootObject());
        QVERIFY(preview);
        // Searched from the preview, so the dialog is the one belonging to that reply and not
        // another preview's.
        QObject* original = preview->findChild<QObject*>(QStringLiteral("originalMessageDialog"));
        QVERIFY(original);
        QMetaObject::invokeMethod(original, "open");
        QTRY_VERIFY(original->property("opened").toBool());
        saved(QStringLiteral("chat-replies"), QStringLiteral("original"));
        QMetaObject::invokeMethod(original, "close");
        QTRY_VERIFY(!original->property("visible").toBool());

        QObject* picker = s.find(QStringLiteral("reactionPicker"));
        QVERIFY(picker);
        // Opened from C++ and observed on the QML object, so both ends of the link are exercised.
        // The index in rootRow stays right for the rest of the test, because no further line is
        // fed in.
        chat->showReactionPicker(rootRow);
        QTRY_VERIFY(picker->property("opened").toBool());
        saved(QStringLiteral("chat-reaction-picker"), QStringLiteral("open"));
        chat->reactionPicker()->close();
        QTRY_VERIFY(!picker->property("visible").toBool());

        QObject* dialog = s.find(QStringLiteral("replyDialog"));
        QVERIFY(dialog);
        chat->showReplyDialog(rootRow);
        QTRY_VERIFY(dialog->property("opened").toBool());
        QObject* field = s.find(QStringLiteral("replyField"));
        QVERIFY(field);
        // Written into the QML field and read back from the C++ dialog, which proves that the
        // field's text reaches the object that submits it.
        field->setProperty("text", QStringLiteral("Gracias, allí estaré con el tablero"));
        QCOMPARE(chat->replyDialog()->text(), QStringLiteral("Gracias, allí estaré con el tablero"));
        saved(QStringLiteral("chat-reply-dialog"), QStringLiteral("typed"));
        // A refused submit returns false and must leave the dialog on screen; the picture is taken
        // before it is closed by hand.
        QVERIFY(!chat->replyDialog()->submit());
        QVERIFY(dialog->property("visible").toBool());
        saved(QStringLiteral("chat-reply-dialog"), QStringLiteral("refused"));
        chat->replyDialog()->close();
        QTRY_VERIFY(!dialog->property("visible").toBool());

        QObject* sheet = s.find(QStringLiteral("threadSheet"));
        QVERIFY(sheet);
        chat->showThreadSheet(rootRow);
        QTRY_VERIFY(sheet->property("opened").toBool());
        // The two replies are q1 and q2: the action counts like an ordinary answer, and the root
        // isn't counted.
        QCOMPARE(chat->threadSheet()->replyCount(), 2);
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-thread-sheet"), QStringLiteral("open"));
        chat->threadSheet()->close();
        QTRY_VERIFY(!sheet->property("visible").toBool());
        _fx->scope->read(connectionStatusProvider).set(false);
    }

    void chatMessageActionDialogs_data() { themeRows({ "Oscuro", "Claro" }); }

    // "Etiquetas del mensaje" before any label and with three (two on the
    // message), "Editar mensaje" as it opens and refusing a text too long,
    // "Mensaje temporal" with 5 minutes chosen, and "Estilo de chat" from
    // the composer's attachment menu.
    void chatMessageActionDialogs()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);

        joinOrbelnetAsNube();
        ChatScreenState* chat = openChat(theme);
        QVERIFY(chat);
        _fx->engine().handleIncomingLine(
            QStringLiteral("@msgid=s1 :Lirio!u@h PRIVMSG #orbelnet :¿Quedamos el sábado para la partida?"));
        // Moves the clock 1 ms so that the user's message is later than Lirio's and the order of
        // the two is certain.
        _fx->clock.advance(1);
        const IRCMessage own(QStringLiteral("Nube"), QStringLiteral("#orbelnet"),
                             QStringLiteral("Yo llevo el tablero y las fichas"), _fx->clock.nowMs(),
                             { .messageId = QStringLiteral("s2") });
        // The message goes into the engine's channel and into the provider, so both hold the same
        // one with the id s2.
        unreachable_state::append(_fx->engine(), QStringLiteral("#orbelnet"), own);
        _fx->scope->read(messagesProvider)._onMessage(own);
        QTRY_VERIFY(chat->messageArea()->rows()->rowCount() >= 2);
        // The rest of the test works by index: row 0 is the user's message, for editing and the
        // temporary dialog, and row 1 is Lirio's, for the labels. This check guards that
        // assumption.
        QCOMPARE(chat->messageArea()->rows()->messageAtRow(0)->nick(), QStringLiteral("Nube"));
        // Looks the dialog up again at each try, so one that is created only when first shown is
        // found too. Gives false if it isn't open before the wait runs out.
        const auto shows = [&s](const QString& name) {
            return QTest::qWaitFor([&] {
                const QObject* dialog = s.find(name);
                return dialog && dialog->property("opened").toBool();
            });
        };
        // Unlike shows(), this looks once: a dialog that isn't there is a failure, not something
        // to wait for. It returns after the dialog has stopped being visible.
        const auto closes = [&s](const QString& name) {
            QObject* dialog = s.find(name);
            if (!dialog)
                return false;
            QMetaObject::invokeMethod(dialog, "close");
            return QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); });
        };

        MessageActionDialogs* dialogs = chat->messageDialogs();
        chat->showMessageTagsDialog(1);
        QVERIFY(shows(QStringLiteral("messageTagsDialog")));
        saved(QStringLiteral("chat-message-tags"), QStringLiteral("empty"));
        QVERIFY(closes(QStringLiteral("messageTagsDialog")));

        const QStringList names { QStringLiteral("Importante"), QStringLiteral("Planes"), QStringLiteral("Juegos de mesa") };
        // The dialog is shown again for each label, and the clock moves 1 ms each time, so no two
        // labels are made at the same moment.
        for (const QString& name : names) {
            chat->showMessageTagsDialog(1);
            _fx->clock.advance(1);
            dialogs->tags()->setNewName(name);
            QVERIFY(dialogs->tags()->createAndAssign());
        }
        chat->showMessageTagsDialog(1);
        QVERIFY(shows(QStringLiteral("messageTagsDialog")));
        // All three labels were assigned as they were created. Switching the first one off leaves
        // 3 - 1 = 2 on the message, and the picture then has both selected and unselected pills.
        dialogs->tags()->toggleTag(dialogs->tags()->pills().at(0).id);
        QTRY_COMPARE(dialogs->tags()->pills().at(0).selected, false);
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-message-tags"), QStringLiteral("labels"));
        QVERIFY(closes(QStringLiteral("messageTagsDialog")));

        chat->showEditMessageDialog(0);
        QVERIFY(shows(QStringLiteral("editMessageDialog")));
        saved(QStringLiteral("chat-edit-message"), QStringLiteral("open"));
        QObject* field = s.find(QStringLiteral("editMessageField"));
        QVERIFY(field);
        // A text of 10000 characters is over the limit, so save() must return false and the dialog
        // stays open to be pictured with the refusal.
        field->setProperty("text", QString(10000, u'a'));
        QVERIFY(!dialogs->edit()->save());
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-edit-message"), QStringLiteral("too-long"));
        QVERIFY(closes(QStringLiteral("editMessageDialog")));

        // Pictured just as it opens; the test itself picks no duration.
        chat->showTemporaryMessageDialog(0);
        QVERIFY(shows(QStringLiteral("temporaryMessageDialog")));
        saved(QStringLiteral("chat-temporary-message"), QStringLiteral("open"));
        QVERIFY(closes(QStringLiteral("temporaryMessageDialog")));

        // Goes straight to the composer with the entry's key, without opening the attachment menu.
        chat->composer()->chooseAttachment(QStringLiteral("chat_style"));
        QVERIFY(shows(QStringLiteral("chatStyleSheet")));
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-style-sheet"), QStringLiteral("open"));
        QVERIFY(closes(QStringLiteral("chatStyleSheet")));
        _fx->scope->read(connectionStatusProvider).set(false);
    }

    void chatTranslation_data() { themeRows({ "Oscuro", "Claro" }); }

    // The translate dialog while the local translation API holds its answer,
    // then with the answer; the translation lines of a translated channel.
    void chatTranslation()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);

        // The server below speaks HTTPS with a test certificate, so without a valid test authority
        // no request could succeed.
        QVERIFY(TestCa::instance().isValid());
        FakeHttpServer http;
        QVERIFY(http.listen(FakeHttpServer::Mode::Https));
        // Changes a copy and then installs it whole. The server must be listening by then for
        // baseUrl() to be of use, and the settings must be in place before the first translation
        // is asked for.
        DeploymentSettings settings = DeploymentSettings::instance();
        settings.set(QStringLiteral("tls/extra_ca_bundle"), TestCa::instance().caCertPath());
        settings.set(QStringLiteral("hosts/translation"), http.baseUrl());
        DeploymentSettings::setInstance(settings);
        bool answerNow = false;
        // The concert question has its translation; any other text comes
        // back unchanged (no translation), as the API does for Spanish.
        http.route("GET", QStringLiteral("/get"), [&answerNow](const FakeHttpServer::Request& request) {
            // Fully decoded, so that the percent-encoded spaces of the query compare equal to the
            // plain text.
            const QString q = request.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
            const QString translated = q.startsWith(QStringLiteral("Does anyone"))
                ? QStringLiteral("¿Alguien sabe a qué hora empieza el concierto esta noche?")
                : q;
            // The body has the shape {"responseData":{"translatedText":"..."}}, with the
            // translation or the unchanged text inside.
            FakeHttpServer::Response r = FakeHttpServer::Response::json(
                QJsonDocument(QJsonObject { { QStringLiteral("responseData"),
                                              QJsonObject { { QStringLiteral("translatedText"), translated } } } })
                    .toJson(QJsonDocument::Compact));
            // The route holds a reference to the flag, so setting it later speeds up the requests
            // that come after. Until then each answer takes 3000 ms, and the waiting dialog has to
            // open, settle and be saved within that time.
            if (!answerNow)
                r.delayMs = 3000;
            return r;
        });

        ProviderScope& scope = *_fx->scope;
        joinOrbelnetAsNube();
        // Enabled before any line arrives, so the channel is already a translated one when its
        // rows are made.
        scope.read(translationEnabledChannelsProvider).setEnabled(QStringLiteral("#orbelnet"), true);
        // Lines already translated this session.
        scope.read(translationCacheProvider)
            .set({ { QStringLiteral("Good evening everyone"), QStringLiteral("Buenas noches a todos") },
                   { QStringLiteral("I will bring the snacks, see you there"),
                     QStringLiteral("Yo llevo algo de picar, nos vemos allí") } });
        ChatScreenState* chat = openChat(theme);
        QVERIFY(chat);
        const auto from = [this](const QString& nick, const QString& text) {
            _fx->engine().handleIncomingLine(QStringLiteral(":%1!u@h PRIVMSG #orbelnet :%2").arg(nick, text));
        };
        // This text and the one about the snacks must equal the cache keys above to the letter.
        // The Spanish line comes back from the server unchanged, and the concert question is sent
        // last so that it is row 0.
        from(QStringLiteral("Lirio"), QStringLiteral("Good evening everyone"));
        from(QStringLiteral("Bruma"), QStringLiteral("Hola Lirio, ¿qué tal?"));
        from(QStringLiteral("Lirio"), QStringLiteral("I will bring the snacks, see you there"));
        from(QStringLiteral("Lirio"), QStringLiteral("Does anyone know what time the concert starts tonight?"));
        QTRY_VERIFY(chat->messageArea()->rows()->rowCount() >= 4);

        // The newest row asks for its own translation; the dialog waits.
        chat->showTranslateMessageDialog(0);
        QObject* waiting = s.find(QStringLiteral("translateWaitingDialog"));
        QVERIFY(waiting);
        // Must be reached before the delayed answer arrives, as the result dialog takes over from
        // then on.
        QTRY_VERIFY(waiting->property("opened").toBool());
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-translation"), QStringLiteral("waiting"));

        QObject* result = s.find(QStringLiteral("translateResultDialog"));
        QVERIFY(result);
        // Needs more than the usual 5 seconds of QTRY_VERIFY to be comfortable: the answer alone
        // takes 3 of them, and 10 leaves 7 for the rest.
        QTRY_VERIFY_WITH_TIMEOUT(result->property("opened").toBool(), 10000);
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-translation"), QStringLiteral("done"));
        QMetaObject::invokeMethod(result, "close");
        QTRY_VERIFY(!result->property("visible").toBool());

        // The lines, the newest one's after its own request.
        answerNow = true;
        // Requests are spaced out on the test clock, which doesn't follow the real waits; moving
        // it by the minimum spacing lets the newest line's own request go out.
        _fx->clock.advance(TranslationService::kMinRequestSpacingMs);
        // Reads the model and not the screen: the translation role of row 0 stays empty until the
        // answer for that line is in. The short wait after it gives the row time to be drawn with
        // the extra line.
        QTRY_VERIFY(!chat->messageArea()
                         ->rows()
                         ->data(chat->messageArea()->rows()->index(0), MessageListRows::TranslationLineRole)
                         .value<message_rows::RowTranslation>()
                         .text.isEmpty());
        QTest::qWait(200);
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-translation"), QStringLiteral("lines"));
        scope.read(connectionStatusProvider).set(false);
    }
};

// As the test class is declared in this .cpp file, its .moc is included last, where the class is
// already known.
WL_SHOTS_MAIN(TstShotsMessageDialogs)
#include "tst_shots_message_dialogs.moc"
