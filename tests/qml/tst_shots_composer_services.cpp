// Screenshots, rendered from the real QML into the build tree's artifacts
// folder for a person to look at. What the composer hands to services: scheduled messages, the
// translator's status and the upload snack bars.

#include "shot_case.h"
#include "test_main.h"

// Drives the composer up to the point where it hands work to a service, and saves pictures of the
// dialogs and snack bars that report on it. One slot schedules messages and lists them, one asks
// for the translator's status, and one drops an image on the chat while servers local to the test
// play the media host. Each joins the channel, opens the chat, acts through the composer or the
// state objects it hands out, waits for the QML side to follow, and then saves. The steps of a
// slot build on each other: the list shows what the form submitted, and the second upload starts
// while the first is still unanswered.
class TstShotsComposerServices : public ShotCase {
    Q_OBJECT

private slots:
    void chatScheduledMessages_data() { themeRows({ "Gloamtide", "Claro" }); }

    // "Programar mensaje" filled from the composer, one-time and recurring
    // (6 horas, at most 2), with its date and time pickers open and a
    // refused past time; then "Mensajes programados" with cards and empty.
    void chatScheduledMessages()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);

        joinOrbelnetAsNube();
        ChatScreenState* chat = openChat(theme);
        QVERIFY(chat);
        ChatComposer* composer = chat->composer();
        // The same form object serves both openings of the dialog. The test changes it directly
        // where only the result matters and clicks the QML buttons where a picker has to open.
        ScheduleMessageDialogState* form = composer->scheduleDialog();
        QObject* dialog = s.find(QStringLiteral("scheduleMessageDialog"));
        QVERIFY(dialog);

        // The text has to be in the field before "schedule" is chosen, because the dialog takes it
        // from the composer when it opens.
        chat->composer()->setText(QStringLiteral("¡Empieza el torneo de ajedrez en #orbelnet!"));
        composer->chooseAttachment(QStringLiteral("schedule"));
        QTRY_VERIFY(dialog->property("opened").toBool());
        saved(QStringLiteral("chat-schedule"), QStringLiteral("one-time"));

        QObject* datePicker = s.find(QStringLiteral("scheduleDatePicker"));
        QVERIFY(datePicker);
        QMetaObject::invokeMethod(s.find(QStringLiteral("scheduleDateButton")), "clicked");
        QTRY_VERIFY(datePicker->property("opened").toBool());
        saved(QStringLiteral("chat-schedule"), QStringLiteral("date-picker"));
        QMetaObject::invokeMethod(datePicker, "close");
        QTRY_VERIFY(!datePicker->property("visible").toBool());

        QObject* timePicker = s.find(QStringLiteral("scheduleTimePicker"));
        QVERIFY(timePicker);
        QMetaObject::invokeMethod(s.find(QStringLiteral("scheduleTimeButton")), "clicked");
        QTRY_VERIFY(timePicker->property("opened").toBool());
        saved(QStringLiteral("chat-schedule"), QStringLiteral("time-picker"));
        QMetaObject::invokeMethod(timePicker, "close");
        QTRY_VERIFY(!timePicker->property("visible").toBool());

        form->setRecurring(true);
        // The 1 is not a number of hours: it picks the choice shown as "6 horas".
        form->chooseInterval(1);
        QObject* maximum = s.find(QStringLiteral("scheduleMaximum"));
        QVERIFY(maximum);
        // Setting text from code is not typing, so a text field does not emit textEdited for it.
        // The field gets the value for the picture, and the form is given the same value below.
        maximum->setProperty("text", QStringLiteral("2"));
        form->setMaximumText(QStringLiteral("2"));
        saved(QStringLiteral("chat-schedule"), QStringLiteral("recurring"));

        // Kept so that the valid time can be put back after the refusal.
        const qint64 scheduledAt = form->scheduledTime();
        // Midnight at the start of the chosen day: with the form at 15:30 today, 00:00 today has
        // already passed, so submit() returns false and the dialog stays open with its complaint.
        form->pickTime(0, 0);
        QVERIFY(!form->submit());
        saved(QStringLiteral("chat-schedule"), QStringLiteral("refused"));
        // pickTime() takes only hour and minute, so the saved moment is reduced to those, in local
        // time; 15:30:20 goes back as 15:30.
        const QTime back = QDateTime::fromMSecsSinceEpoch(scheduledAt).time();
        form->pickTime(back.hour(), back.minute());
        QVERIFY(form->submit());
        QTRY_VERIFY(!dialog->property("visible").toBool());

        chat->composer()->setText(QStringLiteral("Recordad votar la nueva regla del canal"));
        composer->chooseAttachment(QStringLiteral("schedule"));
        QTRY_VERIFY(dialog->property("opened").toBool());
        // Submitted just as the reopened form stands, to have a second card in the list.
        QVERIFY(form->submit());
        QTRY_VERIFY(!dialog->property("visible").toBool());

        QObject* list = s.find(QStringLiteral("scheduledMessagesDialog"));
        QVERIFY(list);
        composer->chooseAttachment(QStringLiteral("view_scheduled"));
        QTRY_VERIFY(list->property("opened").toBool());
        // Two cards for three calls of submit(): the refused one must not have left a message
        // behind.
        QCOMPARE(composer->scheduledList()->count(), 2);
        saved(QStringLiteral("chat-scheduled-list"), QStringLiteral("cards"));
        // Cancelling everything also closes the dialog, so it is opened a second time for the
        // picture of the empty list.
        composer->scheduledList()->cancelAll();
        QTRY_VERIFY(!list->property("visible").toBool());
        composer->chooseAttachment(QStringLiteral("view_scheduled"));
        QTRY_VERIFY(list->property("opened").toBool());
        saved(QStringLiteral("chat-scheduled-list"), QStringLiteral("empty"));
        QMetaObject::invokeMethod(list, "close");
        QTRY_VERIFY(!list->property("visible").toBool());
        _fx->scope->read(connectionStatusProvider).set(false);
    }

    void chatTraductorStatus_data() { themeRows({ "Gloamtide", "Claro" }); }

    // "AutoTraductor" from "/tradstatus": with no channel enabled, then with
    // three, the one on screen marked " (actual)".
    void chatTraductorStatus()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);

        joinOrbelnetAsNube();
        ChatScreenState* chat = openChat(theme);
        QVERIFY(chat);
        QObject* dialog = s.find(QStringLiteral("traductorStatusDialog"));
        QVERIFY(dialog);
        // Sent before any channel is enabled here, for the dialog's empty state.
        chat->composer()->send(QStringLiteral("/tradstatus"));
        QTRY_VERIFY(dialog->property("opened").toBool());
        saved(QStringLiteral("chat-traductor-status"), QStringLiteral("none"));
        QMetaObject::invokeMethod(dialog, "close");
        QTRY_VERIFY(!dialog->property("visible").toBool());

        TranslationEnabledChannelsNotifier& enabled = _fx->scope->read(translationEnabledChannelsProvider);
        // #orbelnet is the channel on screen, so of the three it is the one to carry the "
        // (actual)" mark.
        for (const QString& channel : { QStringLiteral("#orbelnet"), QStringLiteral("#Ayuda"), QStringLiteral("#tessalyradio") })
            enabled.setEnabled(channel, true);
        chat->composer()->send(QStringLiteral("/tradstatus"));
        QTRY_VERIFY(dialog->property("opened").toBool());
        saved(QStringLiteral("chat-traductor-status"), QStringLiteral("channels"));
        QMetaObject::invokeMethod(dialog, "close");
        QTRY_VERIFY(!dialog->property("visible").toBool());
        _fx->scope->read(connectionStatusProvider).set(false);
    }

    void chatUploadSnackBars_data() { themeRows({ "Gloamtide", "Claro" }); }

    // An image dropped on the chat: the progress snack bar while the media
    // host holds the upload; then, dropped again on a host that refuses
    // the upload preset, the error one.
    void chatUploadSnackBars()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);

        // A media host that takes the connection and never answers, and one
        // that refuses the preset.
        QTcpServer silent;
        // The helper tries loopback addresses through this callback, and a null address means that
        // none worked. listen() is given no port, so the system picks a free one, read later with
        // serverPort().
        const QHostAddress address = bindOnUniqueLoopback([&](const QHostAddress& a) { return silent.listen(a); });
        QVERIFY(!address.isNull());
        // Connections are accepted and stay open until the server goes out of scope, but nothing
        // is ever written to them, so an upload sent here neither finishes nor fails at once.
        connect(&silent, &QTcpServer::newConnection, &silent, [&silent] {
            while (QTcpSocket* socket = silent.nextPendingConnection())
                socket->setParent(&silent);
        });
        FakeHttpServer refusing;
        QVERIFY(TestCa::instance().isValid());
        QVERIFY2(refusing.listen(FakeHttpServer::Mode::Https), qPrintable(refusing.errorString()));
        // The path contains the account name that uploadTo() configures below; the two must agree
        // or the request would miss this route.
        refusing.route("POST", QStringLiteral("/v1_1/orbelnet/image/upload"),
                       FakeHttpServer::Response::json(R"({"error":{"message":"Unknown API key"}})", 401));
        const auto uploadTo = [](const QString& host) {
            // Works on a copy and installs it whole. The result tells whether every key was
            // accepted, since && stops at the first one that is not. The extra CA bundle makes the
            // client accept the certificate of the local HTTPS server.
            DeploymentSettings settings = DeploymentSettings::instance();
            const bool set = settings.set(QStringLiteral("upload/api_host"), host)
                && settings.set(QStringLiteral("upload/account"), QStringLiteral("orbelnet"))
                && settings.set(QStringLiteral("tls/extra_ca_bundle"), TestCa::instance().caCertPath());
            DeploymentSettings::setInstance(settings);
            return set;
        };
        QTemporaryDir dir;
        QFile png(dir.filePath(QStringLiteral("atardecer.png")));
        // Eight bytes of PNG signature and the six letters of "imagen" make the 14 that write()
        // must report. It starts like a PNG but holds no picture data.
        QVERIFY(png.open(QIODevice::WriteOnly) && png.write(QByteArray("\x89PNG\r\n\x1a\nimagen", 14)) == 14);
        // Closed before the drop, so that the bytes are on disk when the upload reads the file.
        png.close();
        const QList<QUrl> dropped { QUrl::fromLocalFile(png.fileName()) };

        joinOrbelnetAsNube();
        ChatScreenState* chat = openChat(theme);
        QVERIFY(chat);
        ChatMediaUpload* upload = chat->composer()->mediaUpload();
        QObject* snack = s.find(QStringLiteral("chatSnack"));
        QVERIFY(snack);
        // The expected texts come from the upload kind itself, so a change of wording there does
        // not break the checks here.
        const media_upload::UploadKind& image = media_upload::imageKind();

        // The address is https but the silent server never answers the TLS handshake, which keeps
        // the upload at its first progress text.
        QVERIFY(uploadTo(QStringLiteral("https://%1:%2").arg(address.toString()).arg(silent.serverPort())));
        upload->filesDropped(dropped);
        QTRY_VERIFY(snack->property("opened").toBool());
        QCOMPARE(snack->property("text").toString(), image.firstProgressText);
        QVERIFY(snack->property("busy").toBool());
        saved(QStringLiteral("chat-upload"), QStringLiteral("progress"));

        // The host has to be changed before the second drop, so that this upload goes to the
        // refusing server.
        QVERIFY(uploadTo(refusing.baseUrl()));
        upload->filesDropped(dropped);
        QTRY_VERIFY(snack->property("text").toString().startsWith(image.failurePrefix));
        // The status of the refusing route must show up in the message, which proves that the
        // error came from its answer and not from a failed connection.
        QVERIFY2(snack->property("text").toString().contains(QStringLiteral("(401)")),
                 qPrintable(snack->property("text").toString()));
        QVERIFY(!snack->property("busy").toBool());
        // Waits for the snack bar to be fully open with its new text before the picture.
        QTRY_VERIFY(snack->property("opened").toBool());
        saved(QStringLiteral("chat-upload"), QStringLiteral("error"));
        _fx->scope->read(connectionStatusProvider).set(false);
    }
};

WL_SHOTS_MAIN(TstShotsComposerServices)
#include "tst_shots_composer_services.moc"
