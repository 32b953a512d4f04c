// Pictures of the channel moderation dialogs and the private clear-history
// dialog over the real chat screen, for a person to look at: the kick
// dialog with a reason typed and refused (no server answers here, so
// nothing can be sent), the ban dialog, the topic dialog with a long
// stored topic, and "Borrar historial del privado" before and after.

#include "../../../qml/shot_case.h"
#include "test_main.h"

// Drives the real chat screen through the kick, ban, topic and clear-private-history dialogs and
// saves a picture at each stage, once per theme row. Server lines are fed straight into the engine
// to build the channel, its members and its messages, and the dialogs are then opened through the
// moderation layer or the shell router. The kick, ban and topic steps share one dialog object, so
// each step has to close it before the next one opens it. Every picture is taken after the screen
// has settled.
class TstModerationDialogsScreens : public ShotCase {
    Q_OBJECT

    // Calls a function of the moderation layer with `args`; its result.
    QVariant callLayer(const char* function, const QVariantList& args)
    {
        // Without the layer the result is an invalid QVariant, which differs from QVariant(true),
        // so the caller's comparison fails there instead of crashing here.
        QObject* layer = _saver->find(QStringLiteral("moderationLayer"));
        if (!layer)
            return QVariant();
        QVariant result;
        // The number of arguments has to match the QML function's, so one and two are invoked
        // separately. The list must hold at least one value, because args.at(0) is read in both
        // branches, and a third would be ignored.
        if (args.size() == 1)
            QMetaObject::invokeMethod(layer, function, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, args.at(0)));
        else
            QMetaObject::invokeMethod(layer, function, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, args.at(0)),
                                      Q_ARG(QVariant, args.at(1)));
        return result;
    }

    // Asks the dialog to close and waits until it is no longer visible, since a closing transition
    // may still be running when close() returns. A dialog that can't be found gives false, as does
    // one still visible when the wait runs out.
    bool closes(const QString& name)
    {
        QObject* dialog = _saver->find(name);
        if (!dialog)
            return false;
        QMetaObject::invokeMethod(dialog, "close");
        return QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); });
    }

private slots:
    void moderationDialogs_data() { themeRows({ "Oscuro", "Claro" }); }

    void moderationDialogs()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);

        joinOrbelnetAsNube();
        // Numeric 332 carries the channel's stored topic; the topic dialog further down must come
        // up already filled with this text.
        _fx->engine().handleIncomingLine(QStringLiteral(
            ":irc.test 332 Nube #orbelnet :Bienvenidos a Orbelnet. Normas: respeto ante todo, nada de spam ni de "
            "flood. Esta semana: torneo de ajedrez el sábado a las seis y noche de cine el domingo; apuntaos en "
            "el canal de avisos"));
        // The "@" gives Nube operator rank, and Lirio and Bruma become members that the kick and
        // ban can name.
        _fx->engine().handleIncomingLine(QStringLiteral(":irc.test 353 Nube = #orbelnet :@Nube Lirio Bruma"));
        ChatScreenState* chat = openChat(theme);
        QVERIFY(chat);
        _fx->engine().handleIncomingLine(QStringLiteral(":Lirio!l@h PRIVMSG #orbelnet :¿Alguien para una partida?"));
        _fx->engine().handleIncomingLine(QStringLiteral(":Bruma!b@h PRIVMSG #orbelnet :ENTRAD EN MI CANAL ENTRAD YA"));
        // Both messages have to be in the list before any dialog opens, or the background of the
        // pictures would vary from run to run.
        QTRY_VERIFY(chat->messageArea()->rows()->rowCount() >= 2);

        QCOMPARE(callLayer("openKickDialog", { QStringLiteral("#orbelnet"), QStringLiteral("Lirio") }), QVariant(true));
        QTRY_VERIFY(opened(s, QStringLiteral("channelReasonDialog")));
        QObject* field = s.find(QStringLiteral("channelReasonField"));
        QVERIFY(field);
        QVERIFY(s.settle());
        saved(QStringLiteral("moderation-kick"), QStringLiteral("open"));
        // The text is set on the field directly, and the button's clicked signal is invoked by
        // name, so no mouse position is involved.
        field->setProperty("text", QStringLiteral("Flood en el canal tras dos avisos"));
        QMetaObject::invokeMethod(s.find(QStringLiteral("channelReasonConfirm")), "clicked");
        // Nothing could be sent: the dialog stays, saying so.
        QVERIFY(opened(s, QStringLiteral("channelReasonDialog")));
        // The error may appear a moment after the click, hence the retrying check; the picture
        // must show it.
        QTRY_VERIFY(s.find(QStringLiteral("channelReasonError"))->property("visible").toBool());
        QVERIFY(s.settle());
        saved(QStringLiteral("moderation-kick"), QStringLiteral("not-sent"));
        QVERIFY(closes(QStringLiteral("channelReasonDialog")));

        QCOMPARE(callLayer("openBanDialog", { QStringLiteral("#orbelnet"), QStringLiteral("Bruma") }), QVariant(true));
        QTRY_VERIFY(opened(s, QStringLiteral("channelReasonDialog")));
        // The ban reuses the field found for the kick, as both open the same channelReasonDialog.
        field->setProperty("text", QStringLiteral("Spam repetido"));
        QVERIFY(s.settle());
        saved(QStringLiteral("moderation-ban"), QStringLiteral("reason"));
        QVERIFY(closes(QStringLiteral("channelReasonDialog")));

        // The channel is written with a capital here, unlike in the 332 line, so the prefilled
        // text also shows that the stored topic is found whatever the letter case.
        QCOMPARE(callLayer("openTopicDialog", { QStringLiteral("#Orbelnet") }), QVariant(true));
        QTRY_VERIFY(opened(s, QStringLiteral("channelReasonDialog")));
        QObject* topic = s.find(QStringLiteral("channelTopicField"));
        QVERIFY(topic);
        QVERIFY(topic->property("text").toString().startsWith(QStringLiteral("Bienvenidos a Orbelnet.")));
        QVERIFY(s.settle());
        saved(QStringLiteral("moderation-topic"), QStringLiteral("prefilled"));
        QVERIFY(closes(QStringLiteral("channelReasonDialog")));

        QVERIFY(shellRouter().request(shell::OpenClearPrivateHistory { QStringLiteral("Lirio") }));
        QTRY_VERIFY(opened(s, QStringLiteral("clearPrivateHistoryDialog")));
        QVERIFY(s.settle());
        saved(QStringLiteral("moderation-clear-private"), QStringLiteral("open"));
        // Confirming must close the dialog; the second picture is taken once it is gone.
        QMetaObject::invokeMethod(s.find(QStringLiteral("clearPrivateHistoryConfirm")), "clicked");
        QObject* clearDialog = s.find(QStringLiteral("clearPrivateHistoryDialog"));
        QTRY_VERIFY(!clearDialog->property("visible").toBool());
        QVERIFY(s.settle());
        saved(QStringLiteral("moderation-clear-private"), QStringLiteral("cleared"));
        // Marks the connection as down after the last picture, so no picture is affected by it.
        _fx->scope->read(connectionStatusProvider).set(false);
    }
};

WL_SHOTS_MAIN(TstModerationDialogsScreens)
#include "tst_moderation_dialogs_screens.moc"
