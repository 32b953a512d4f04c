// The werewolf game as a person sees it over the chat screen, in a real X
// window: the introduction opened by the own JOIN of #werewolf, its
// "Ver comandos del juego" putting the command sheet in its place, a chip
// clicked with the mouse sending its line and showing the snack bar, and
// the vote dialog sending the trimmed nick typed on the keyboard.

#include "../../qml/shot_case.h"
#include "recording_url_launcher.h"
#include "screens/werewolf/werewolf_commands.h"
#include "screens/werewolf/werewolf_layer_state.h"
#include "test_main.h"

#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickView>

class TstWerewolfScreens : public ShotCase {
    Q_OBJECT

    // Types `text` on the keyboard into the focused field.
    void type(const QString& text)
    {
        for (const QChar c : text)
            QTest::keyClick(_saver->view(), c.toLatin1());
    }
    QString snackText() const
    {
        const QObject* snack = _saver->find(QStringLiteral("chatSnack"));
        return snack && snack->property("opened").toBool() ? snack->property("text").toString() : QString();
    }
    // Whether the server got `line` from the client.
    static bool got(ScriptedIrcServer& server, const QString& line)
    {
        return QTest::qWaitFor([&] { return server.texts().contains(line); }, 3000);
    }

private slots:
    void game_data() { themeRows({ "Oscuro", "Claro" }); }
    void game()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        ScriptedIrcServer server;
        QVERIFY(server.listen());
        QVERIFY(connectNube(server));
        joinOrbelnetAsNube();
        QVERIFY(openChat(theme));
        auto* layer = layerState<WerewolfLayerState>(QStringLiteral("werewolfLayer"));
        QVERIFY(layer);
        RecordingUrlLauncher launcher;

        // The own JOIN: the introduction comes 800 ms after the engine
        // reports it.
        _fx->engine().handleIncomingLine(QStringLiteral(":Nube!n@h JOIN #werewolf"));
        _fx->scope->read(currentChannelProvider).set(QStringLiteral("#werewolf"));
        _fx->clock.advance(IRCService::kChannelJoinEventDelayMs);
        QVERIFY(!layer->introOpen());
        _fx->clock.advance(800);
        QTRY_VERIFY(opened(s, QStringLiteral("werewolfIntroDialog")));
        QVERIFY(s.settle());
        saverFor(QStringLiteral("werewolf-intro"), theme)(QStringLiteral("open"));

        // "Ver guía completa" opens the rules page over https.
        QVERIFY(click(QStringLiteral("werewolfIntroGuide")));
        QTRY_COMPARE(launcher.opened, QList<QUrl> { QUrl(QStringLiteral("https://www.orbelnet.net/werewolf")) });

        // "Ver comandos del juego": the sheet in the introduction's place.
        QVERIFY(click(QStringLiteral("werewolfIntroCommandsButton")));
        QTRY_VERIFY(opened(s, QStringLiteral("werewolfSheet")));
        QTRY_VERIFY(!s.find(QStringLiteral("werewolfIntroDialog"))->property("visible").toBool());
        QVERIFY(s.settle());
        saverFor(QStringLiteral("werewolf-sheet"), theme)(QStringLiteral("open"));

        // Every command of the table is a chip on the sheet, named for
        // screen readers by what it does and its word.
        for (const WerewolfCommandGroup& group : werewolf::commandGroups())
            for (const WerewolfCommand& c : group.commands) {
                QQuickItem* chip = item(QStringLiteral("werewolfChip_") + c.command);
                QVERIFY2(chip && chip->isVisible() && chip->width() > 0, qPrintable(c.command));
                QCOMPARE(chip->property("label").toString(), c.label);
                QQmlExpression name(qmlContext(chip), chip, QStringLiteral("Accessible.name"));
                QCOMPARE(name.evaluate().toString(), QStringLiteral("%1 (.%2)").arg(c.label, c.command));
            }

        // A chip clicked: its line goes to the channel, the snack bar says
        // so, and the sheet stays for the next one.
        QVERIFY(click(QStringLiteral("werewolfChip_joingame")));
        QVERIFY(got(server, QStringLiteral("PRIVMSG #werewolf :.joingame")));
        QTRY_COMPARE(snackText(), QStringLiteral("Comando \".joingame\" enviado a #werewolf"));
        QVERIFY(opened(s, QStringLiteral("werewolfSheet")));
        QVERIFY(s.settle());
        saverFor(QStringLiteral("werewolf-sheet"), theme)(QStringLiteral("sent"));

        // "Votar matar": the dialog over the sheet, its field focused; a
        // blank vote leaves it open, a nick typed with blanks goes trimmed.
        QVERIFY(click(QStringLiteral("werewolfChip_votekill")));
        QTRY_VERIFY(opened(s, QStringLiteral("werewolfVoteDialog")));
        auto* field = qobject_cast<QQuickItem*>(s.find(QStringLiteral("werewolfVoteField")));
        QVERIFY(field);
        QTRY_VERIFY(field->hasActiveFocus());
        QVERIFY(s.settle());
        saverFor(QStringLiteral("werewolf-vote"), theme)(QStringLiteral("empty"));
        type(QStringLiteral("   "));
        QVERIFY(click(QStringLiteral("werewolfVoteSubmit")));
        QVERIFY(opened(s, QStringLiteral("werewolfVoteDialog")));
        QTRY_VERIFY(!s.find(QStringLiteral("werewolfVoteField"))->property("text").toString().isEmpty());
        // Back into the field, its blanks gone, and the nick typed with
        // blanks around it.
        QVERIFY(click(QStringLiteral("werewolfVoteField")));
        QTRY_VERIFY(field->hasActiveFocus());
        field->setProperty("text", QString());
        type(QStringLiteral("  Pepe "));
        QTRY_COMPARE(field->property("text").toString(), QStringLiteral("  Pepe "));
        QVERIFY(s.settle());
        saverFor(QStringLiteral("werewolf-vote"), theme)(QStringLiteral("typed"));
        QTest::keyClick(s.view(), Qt::Key_Return);
        QVERIFY(got(server, QStringLiteral("PRIVMSG #werewolf :.votekill Pepe")));
        QTRY_VERIFY(!s.find(QStringLiteral("werewolfVoteDialog"))->property("visible").toBool());
        QTRY_COMPARE(snackText(), QStringLiteral("Comando \".votekill Pepe\" enviado a #werewolf"));
        QCOMPARE(server.texts().filter(QStringLiteral("PRIVMSG #werewolf")).size(), 2);

        // The X closes the sheet.
        QVERIFY(click(QStringLiteral("werewolfSheetClose")));
        QTRY_VERIFY(!layer->menuOpen());
    }

    // The narrowest chat window: the chips wrap, nothing is cut.
    void narrow_data() { themeRows({ "Claro" }); }
    void narrow()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        ScriptedIrcServer server;
        QVERIFY(server.listen());
        QVERIFY(connectNube(server));
        joinOrbelnetAsNube();
        QVERIFY(openChat(theme));
        QVERIFY(s.resize(kChatNarrow));
        QVERIFY(shellRouter().request(shell::OpenWerewolfIntro {}));
        QTRY_VERIFY(opened(s, QStringLiteral("werewolfIntroDialog")));
        QVERIFY(s.settle());
        saverFor(QStringLiteral("werewolf-intro"), theme)(QStringLiteral("narrow"));
        QVERIFY(click(QStringLiteral("werewolfIntroCommandsButton")));
        QTRY_VERIFY(opened(s, QStringLiteral("werewolfSheet")));
        QVERIFY(s.settle());
        saverFor(QStringLiteral("werewolf-sheet"), theme)(QStringLiteral("narrow"));
    }

    // Outside #werewolf the chip sends nothing and the snack bar says why.
    void refused_data() { themeRows({ "Oscuro" }); }
    void refused()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        ScriptedIrcServer server;
        QVERIFY(server.listen());
        QVERIFY(connectNube(server));
        joinOrbelnetAsNube();
        QVERIFY(openChat(theme));
        QVERIFY(shellRouter().request(shell::OpenWerewolfMenu {}));
        QTRY_VERIFY(opened(s, QStringLiteral("werewolfSheet")));
        QVERIFY(s.settle());
        QVERIFY(click(QStringLiteral("werewolfChip_listplayers")));
        QTRY_COMPARE(snackText(), QStringLiteral("No se envió: no estás en #werewolf."));
        QVERIFY(s.settle());
        saverFor(QStringLiteral("werewolf-sheet"), theme)(QStringLiteral("refused"));
        QVERIFY(server.texts().filter(QStringLiteral("PRIVMSG #werewolf")).isEmpty());
    }
};

WL_SHOTS_MAIN(TstWerewolfScreens)
#include "tst_werewolf_screens.moc"
