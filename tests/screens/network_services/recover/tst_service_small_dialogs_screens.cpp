// The conversation options' three small dialogs as a person sees them over
// the chat screen, in a real X window: nick recovery as it opens and with
// both fields refused, then sent; the moderation templates, the chosen one
// landing in the composer with the focus; the insights of a busy channel and
// of one without lines.

#include "../../../qml/shot_case.h"
#include "models/irc_message.h"
#include "screens/network_services/recover/recover_nick_state.h"
#include "screens/network_services/templates/moderation_templates_state.h"
#include "test_main.h"

// Runs one long scenario per theme, in which the shell router opens each dialog in turn over a
// chat connected to a scripted server. The helpers find items by object name and invoke their
// signals, while the checks read QML properties, the composer and the text the server received.
// Each shot is taken after the scene has settled. The steps share one window and one fixture, so a
// dialog has to be closed before the next part relies on what is open.
class TstServiceSmallDialogsScreens : public ShotCase {
    Q_OBJECT

    bool click(const QString& objectName)
    {
        // Invokes the signal directly, with no pointer event, so true means the button was found
        // and the call was made, not that the click had an effect.
        QObject* button = _saver->find(objectName);
        return button && QMetaObject::invokeMethod(button, "clicked");
    }
    // A row of a list: delegates hang from the list's content item only.
    bool clickRow(const QString& listName, const QString& rowName)
    {
        auto* list = qobject_cast<QQuickItem*>(_saver->find(listName));
        auto* content = list ? list->property("contentItem").value<QQuickItem*>() : nullptr;
        if (!content)
            return false;
        // Looks only at rows that exist at this moment; the first match is clicked, and no match
        // gives false so the caller's check fails.
        for (QQuickItem* row : content->childItems())
            if (row->objectName() == rowName)
                return QMetaObject::invokeMethod(row, "clicked");
        return false;
    }
    bool closed(const QString& objectName)
    {
        // A dialog that can't be found counts as not closed, so a mistyped name fails the wait
        // instead of passing it.
        QObject* dialog = _saver->find(objectName);
        return dialog && !dialog->property("visible").toBool();
    }

private slots:
    void smallDialogs_data() { themeRows({ "Oscuro", "Claro" }); }
    void smallDialogs()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(QStringLiteral("service-small-dialogs"), theme);

        ScriptedIrcServer server;
        QVERIFY(server.listen());
        QVERIFY(connectNube(server));
        joinOrbelnetAsNube();
        ChatScreenState* chat = openChat(theme);
        QVERIFY(chat);

        // --- recovery: the own nick offered, then both fields refused ------
        QVERIFY(shellRouter().request(shell::OpenRecoverNick {}));
        QTRY_VERIFY(opened(s, QStringLiteral("recoverNickDialog")));
        QObject* nickField = s.find(QStringLiteral("recoverNickField"));
        QObject* passwordField = s.find(QStringLiteral("recoverPasswordField"));
        QVERIFY(nickField && passwordField);
        QCOMPARE(nickField->property("text").toString(), QStringLiteral("Nube"));
        QVERIFY(s.settle());
        saved(QStringLiteral("recover"));

        // Both values have a blank inside, so a single submit makes both fields show their message
        // for the shot.
        nickField->setProperty("text", QStringLiteral("Nube Dos"));
        passwordField->setProperty("text", QStringLiteral("mi clave"));
        QVERIFY(click(QStringLiteral("recoverSubmit")));
        // Checked once without waiting: the dialog was already open and the refused submit must
        // leave it so.
        QVERIFY(opened(s, QStringLiteral("recoverNickDialog")));
        QVERIFY(s.settle());
        saved(QStringLiteral("recover-refused"));

        nickField->setProperty("text", QStringLiteral("NubeDos"));
        passwordField->setProperty("text", QStringLiteral("miclave"));
        QVERIFY(click(QStringLiteral("recoverSubmit")));
        QTRY_VERIFY(closed(QStringLiteral("recoverNickDialog")));
        // The line crosses a socket, so it may reach the server after the dialog has closed; hence
        // the retry.
        QTRY_VERIFY(server.texts().contains(QStringLiteral("PRIVMSG nick :recover NubeDos miclave")));

        // --- templates: the second one replaces what the composer held -----
        chat->composer()->setText(QStringLiteral("texto a medias"));
        QVERIFY(shellRouter().request(shell::OpenModerationTemplates { QStringLiteral("#orbelnet") }));
        QTRY_VERIFY(opened(s, QStringLiteral("moderationTemplatesDialog")));
        QVERIFY(s.settle());
        saved(QStringLiteral("templates"));

        QVERIFY(clickRow(QStringLiteral("moderationTemplatesList"), QStringLiteral("moderationTemplate1")));
        QTRY_VERIFY(closed(QStringLiteral("moderationTemplatesDialog")));
        // Rows count from zero, so moderationTemplate1 matches at(1). Comparing the whole text
        // also proves that the half-written draft was replaced, not extended.
        const QString chosen = ModerationTemplatesState::_templatesFor(QStringLiteral("#orbelnet")).at(1).text;
        QCOMPARE(chat->composer()->text(), chosen);
        QObject* input = s.find(QStringLiteral("chatComposerInput"));
        QVERIFY(input);
        QTRY_VERIFY(input->property("activeFocus").toBool());
        // With the cursor at the end and nothing selected, further typing continues the template
        // instead of overwriting it.
        QCOMPARE(input->property("cursorPosition").toInt(), chosen.size());
        QCOMPARE(input->property("selectedText").toString(), QString());
        QVERIFY(s.settle());
        saved(QStringLiteral("templates-chosen"));

        // --- insights: a busy channel, then one without lines --------------
        const qint64 now = _fx->clock.nowMs();
        QList<IRCMessage> lines;
        // 25 lines in all; "nube" and "Nube" differ only in case.
        const QList<QPair<QString, int>> users { { "Lirio", 9 }, { "nube", 4 }, { "Nube", 3 }, { "Beto", 5 }, { "Carla", 2 }, { "Dario", 1 }, { "Eva", 1 } };
        int i = 0;
        // i runs on across users, so each line is one hour older than the one before: Lirio gets
        // hours 0 to 8, nube 9 to 12, and Eva's single line is 24 hours old.
        for (const auto& [nick, n] : users)
            for (int k = 0; k < n; ++k, ++i)
                lines.append(IRCMessage(nick, QStringLiteral("#orbelnet"), QStringLiteral("hola %1").arg(i),
                                        now - qint64(i) * 3'600'000));
        _fx->scope->read(messagesProvider).set(lines);
        QVERIFY(shellRouter().request(shell::OpenChannelInsights { QStringLiteral("#orbelnet") }));
        QTRY_VERIFY(opened(s, QStringLiteral("channelInsightsDialog")));
        QVERIFY(s.settle());
        saved(QStringLiteral("insights"));
        QVERIFY(click(QStringLiteral("channelInsightsClose")));
        // The next request opens the same dialog, so without this wait the check after it could
        // pass on the old one.
        QTRY_VERIFY(closed(QStringLiteral("channelInsightsDialog")));

        // Every line set above belongs to #orbelnet, which leaves this channel with none.
        QVERIFY(shellRouter().request(shell::OpenChannelInsights { QStringLiteral("#silencio") }));
        QTRY_VERIFY(opened(s, QStringLiteral("channelInsightsDialog")));
        QVERIFY(s.settle());
        saved(QStringLiteral("insights-empty"));
        // The fixture is a member and outlives the local server, so the connected flag is cleared
        // before the server goes away.
        _fx->scope->read(connectionStatusProvider).set(false);
    }
};

WL_SHOTS_MAIN(TstServiceSmallDialogsScreens)
#include "tst_service_small_dialogs_screens.moc"
