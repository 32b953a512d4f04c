// Screenshots, rendered from the real QML into the build tree's artifacts
// folder for a person to look at. Searching the conversation and exporting it: the search bar and results,
// the export dialogs.

#include "shot_case.h"
#include "test_main.h"

// Puts the chat screen's export and search dialogs into chosen states and saves a picture of each,
// once per theme row. Each test opens the chat, finds the dialogs by object name, drives them
// through properties, invoked signals or the state objects, and waits until a dialog has opened
// before saving. The checks in between only confirm that the wanted state was reached; the
// pictures are not compared with anything here. Both tests work on the inherited `_fx` and
// `_saver`, so each ends by closing what it opened and setting the connection status to false.
class TstShotsSearchExport : public ShotCase {
    Q_OBJECT

private slots:
    void chatExportDialogs_data() { themeRows({ "Gloamtide", "Claro" }); }

    // "Exportar conversación" as the export key opens it, then "Clave de
    // encriptación" from its encrypted row, empty and with a refused short
    // key. Nothing is written: the dialogs are dismissed.
    void chatExportDialogs()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);

        joinOrbelnetAsNube();
        ChatScreenState* chat = openChat(theme);
        QVERIFY(chat);
        for (const QString& text : { QStringLiteral("Buenas a todos"), QStringLiteral("El sábado a las seis") })
            _fx->engine().handleIncomingLine(QStringLiteral(":Lirio!l@h PRIVMSG #orbelnet :") + text);
        // At least two rather than exactly two, so that rows other than the two messages do not
        // upset the wait.
        QTRY_VERIFY(chat->messageArea()->rows()->rowCount() >= 2);

        QObject* formats = s.find(QStringLiteral("exportFormatDialog"));
        QObject* key = s.find(QStringLiteral("encryptionKeyDialog"));
        QVERIFY(formats && key);
        chat->handleExportLogs();
        // `opened` turns true only when a popup's enter transition has ended, while `visible` is
        // already true during it. Waiting for `visible` could save a half-faded dialog.
        QTRY_VERIFY(formats->property("opened").toBool());
        saved(QStringLiteral("chat-export-formats"), QStringLiteral("open"));

        QObject* encrypted = s.find(QStringLiteral("exportFormat_encrypted"));
        QVERIFY(encrypted);
        // Emits the row's signal directly, so its handlers run without a mouse event and without
        // depending on where the row is laid out.
        QMetaObject::invokeMethod(encrypted, "clicked");
        QTRY_VERIFY(key->property("opened").toBool());
        // The format dialog has to be off the screen too, or it could still show in the picture of
        // the key dialog.
        QTRY_VERIFY(!formats->property("visible").toBool());
        saved(QStringLiteral("chat-export-key"), QStringLiteral("empty"));

        QObject* field = s.find(QStringLiteral("encryptionKeyField"));
        QVERIFY(field);
        // Five letters, which the dialog refuses as too short: after the button's signal it must
        // still be visible, and the picture shows it in that state.
        field->setProperty("text", QStringLiteral("corta"));
        QMetaObject::invokeMethod(s.find(QStringLiteral("encryptionKeyExportButton")), "clicked");
        QVERIFY(key->property("visible").toBool());
        saved(QStringLiteral("chat-export-key"), QStringLiteral("refused"));
        QMetaObject::invokeMethod(key, "close");
        QTRY_VERIFY(!key->property("visible").toBool());
        _fx->scope->read(connectionStatusProvider).set(false);
    }

    void chatMessageSearch_data() { themeRows({ "Gloamtide", "Claro" }); }

    // The message search as it opens, with marked hits two of which come
    // from the stored history, without results, and with "Desde" set and
    // the picker of "Hasta" open.
    void chatMessageSearch()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);

        // Connected, so that the stored history has a server to be read for.
        ScriptedIrcServer server;
        QVERIFY(server.listen());
        // The settings for the scripted server's address have to be in place before the engine is
        // asked to connect.
        DeploymentSettings::setInstance(loopbackDeploymentSettings(server.address()));
        IRCService& engine = _fx->engine();
        // The outer optional stays empty until the callback has run; the inner one holds the
        // error, and is empty on success. That tells "no answer yet" from "connected". The
        // callback writes through a reference to this local, so the test waits for it before going
        // on.
        std::optional<std::optional<AsyncError>> result;
        engine.connect(server.host(), QStringLiteral("Nube"), server.port(), false, std::nullopt,
                       [&](std::optional<AsyncError> e) { result = e; });
        QTRY_VERIFY(result.has_value());
        QVERIFY(!result->has_value());
        QVERIFY(server.waitForConnection());
        joinOrbelnetAsNube();
        ChatScreenState* chat = openChat(theme);
        QVERIFY(chat);
        // Two of the three lines contain the word searched for later, one of them with a capital
        // letter, so the expected count also relies on the match ignoring case.
        for (const QString& text : { QStringLiteral(":Lirio!l@h PRIVMSG #orbelnet :Buenas a todos"),
                                     QStringLiteral(":Bea!b@h PRIVMSG #orbelnet :¿Alguien se apunta a la Quedada del sábado?"),
                                     QStringLiteral(":Lirio!l@h PRIVMSG #orbelnet :Yo voy, la quedada siempre mola") })
            engine.handleIncomingLine(text);
        // One day in milliseconds: 24 * 60 * 60 * 1000. The stored messages are dated back from
        // the fixture's clock, not from the real time.
        const qint64 day = 86'400'000;
        const qint64 now = _fx->clock.nowMs();
        // The dereference needs a current server, which the connection made above provides. The
        // stored messages are saved under this same key.
        const QString key = *engine.currentServer();
        _fx->history.saveMessage(IRCMessage(QStringLiteral("Dani"), QStringLiteral("#orbelnet"),
                                            QStringLiteral("Fotos de la quedada del mes pasado en el tablón"), now - 20 * day),
                                 key);
        // Sender and conversation are the same nick, so this hit belongs to a private conversation
        // and not to the channel.
        _fx->history.saveMessage(IRCMessage(QStringLiteral("Carlos"), QStringLiteral("Carlos"),
                                            QStringLiteral("¿Me guardas sitio en la quedada?"), now - 3 * day),
                                 key);

        QObject* dialog = s.find(QStringLiteral("messageSearchDialog"));
        QObject* field = s.find(QStringLiteral("searchQueryField"));
        QVERIFY(dialog && field);
        MessageSearchState* search = chat->search();
        chat->handleFind();
        QTRY_VERIFY(dialog->property("opened").toBool());
        // With no query typed, the count equals the three lines fed above; the two messages saved
        // to the history are not part of it.
        QCOMPARE(search->count(), 3);
        saved(QStringLiteral("chat-search"), QStringLiteral("open"));

        field->setProperty("text", QStringLiteral("quedada"));
        // Runs the work waiting on the fixture's clock, so the result can be compared at once
        // instead of polled for.
        _fx->clock.fireDue();
        // Two hits among the lines received now plus the two stored ones make four.
        QCOMPARE(search->countText(), QStringLiteral("4 resultados (2 guardados)"));
        search->selectNext();
        saved(QStringLiteral("chat-search"), QStringLiteral("hits"));

        field->setProperty("text", QStringLiteral("karaoke"));
        _fx->clock.fireDue();
        QCOMPARE(search->count(), 0);
        saved(QStringLiteral("chat-search"), QStringLiteral("no-results"));

        field->setProperty("text", QString());
        // Seven days back falls between the two stored messages, which are 20 and 3 days old. The
        // date is taken in local time.
        search->pickFromDay(QDateTime::fromMSecsSinceEpoch(now - 7 * day).date());
        QObject* picker = s.find(QStringLiteral("searchDatePicker"));
        QVERIFY(picker);
        QMetaObject::invokeMethod(s.find(QStringLiteral("searchToButton")), "clicked");
        QTRY_VERIFY(picker->property("opened").toBool());
        saved(QStringLiteral("chat-search"), QStringLiteral("date-picker"));
        QMetaObject::invokeMethod(picker, "close");
        QMetaObject::invokeMethod(dialog, "close");
        QTRY_VERIFY(!dialog->property("visible").toBool());
        _fx->scope->read(connectionStatusProvider).set(false);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the generated .moc has to be included after
// it for its meta-object code to be compiled.
WL_SHOTS_MAIN(TstShotsSearchExport)
#include "tst_shots_search_export.moc"
