// The NAMES, LIST and WHO windows as a person sees them over the chat
// screen, in a real X window: each full and empty; a NAMES row opens the
// user's menu and a LIST row joins its channel, each closing its window.

#include "../../../qml/shot_case.h"
#include "screens/moderation/user_menu/user_menu_state.h"
#include "test_main.h"

// For each theme, one run fills a channel, opens the chat and takes the windows one after another.
// Requests go through the shell router, while most server answers are fed straight into the engine
// by line(), so their content and timing are fixed. The scripted server holds the connection and
// records what the client sends, which is how the join at the end is seen.
class TstResultWindowsScreens : public ShotCase {
    Q_OBJECT

    void line(const QString& l) { _fx->engine().handleIncomingLine(l); }

    // Shows the window `name` made by `open`, saves it as `state`, and
    // closes it by "Cerrar".
    void shoot(const QString& name, const std::function<void()>& open, const QString& state,
               const std::function<void(const QString&)>& saved)
    {
        ScreenshotSaver& s = *_saver;
        // `open` must also feed the answer where the window needs one: LIST and WHO windows appear
        // only after their end line.
        open();
        QTRY_VERIFY(opened(s, name));
        QVERIFY(s.settle());
        saved(state);
        QObject* dialog = s.find(name);
        QVERIFY(dialog);
        QMetaObject::invokeMethod(dialog, "close");
        // The next shot may look for the same object name, so the old window has to be gone first
        // or it would be found in place of the new one.
        QTRY_VERIFY(!s.find(name));
    }

    // Row `index` of the open window `dialog`, once the view made it.
    QObject* row(const QString& dialog, int index)
    {
        // Gives null while the window, its list or the row's item does not exist yet, so callers
        // can poll it with QTRY_VERIFY.
        QObject* window = _saver->find(dialog);
        QObject* rows = window ? window->findChild<QObject*>(QStringLiteral("resultWindowRows")) : nullptr;
        QQuickItem* item = nullptr;
        if (rows)
            QMetaObject::invokeMethod(rows, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, index));
        return item;
    }

private slots:
    void resultWindows_data() { themeRows({ "Oscuro", "Claro" }); }
    void resultWindows()
    {
        QFETCH(QString, theme);
        const auto saved = saverFor(QStringLiteral("result-windows"), theme);

        ScriptedIrcServer server;
        QVERIFY(server.listen());
        QVERIFY(connectNube(server));
        joinOrbelnetAsNube();
        // Has to come before the 353 line: it tells the engine which leading signs are prefixes
        // and how they rank, here from ~ (q) down to + (v).
        line(":irc.test 005 Nube PREFIX=(qaohv)~&@%+ :are supported");
        // One nick for each of the five prefixes, then some without: a plain one, one with an
        // accent and one long enough to strain the row.
        line(":irc.test 353 Nube = #orbelnet :~Duena &Admin @Lirio %Media +Voz Plano Trébol "
             "Usuario_con_un_nick_muy_largo_para_ver");
        line(":irc.test 366 Nube #orbelnet :End of /NAMES list.");
        // A channel asked for and not answered yet: nobody in it.
        QVERIFY(_fx->engine().joinChannel(QStringLiteral("#vacio")));
        QVERIFY(openChat(theme));

        // Asked for with a capital although the server's lines say #orbelnet, so the lookup has to
        // ignore case.
        shoot(
            "namesResultsDialog", [&] { QVERIFY(shellRouter().request(shell::OpenNamesResults { "#Orbelnet" })); }, "names-full", saved);
        shoot(
            "namesResultsDialog", [&] { QVERIFY(shellRouter().request(shell::OpenNamesResults { "#vacio" })); }, "names-empty", saved);

        shoot(
            "listResultsDialog",
            [&] {
                // The request comes before the lines because only a window already waiting takes
                // them.
                QVERIFY(shellRouter().request(shell::OpenListResults { std::nullopt }));
                line(":irc.test 321 Nube Channel :Users  Name");
                line(":irc.test 322 Nube #orbelnet 42 :[+nt] Bienvenidos a la red Orbelnet");
                // The literal is split after \x03 because a hex escape takes in every hex digit
                // that follows: written together, "\x0304" would be read as one escape and not as
                // the colour code followed by "04".
                line(":irc.test 322 Nube #rol 17 :\x03"
                     "04Partidas\x03 de rol todos los \x02viernes\x02 "
                     "por la noche, con fichas, dados y mucha imaginación para quien quiera sumarse");
                // No topic parameter at all, unlike #vacio below, whose topic is present but
                // empty; the two rows are drawn from different cases.
                line(":irc.test 322 Nube #sin-topic 3");
                line(":irc.test 322 Nube #vacio 1 :");
                line(":irc.test 322 Nube #un-canal-con-un-nombre-muy-largo-que-no-cabe-en-la-fila 250 :Tema");
                line(":irc.test 323 Nube :End of /LIST");
            },
            "list-full", saved);
        shoot(
            "listResultsDialog",
            [&] {
                QVERIFY(shellRouter().request(shell::OpenListResults { QStringLiteral("*nada*") }));
                line(":irc.test 321 Nube Channel :Users  Name");
                // The end line comes with no 322 before it, so the window opens with no rows.
                line(":irc.test 323 Nube :End of /LIST");
            },
            "list-empty", saved);

        shoot(
            "whoResultsDialog",
            [&] {
                QVERIFY(shellRouter().request(shell::OpenWhoResults { "#orbelnet" }));
                line(":irc.test 352 Nube #orbelnet lirio casa.example.net irc.test Lirio H@ :0 Lirio del Valle");
                // Away (G) and voiced, with nothing after the hop count, so this row has no real
                // name. The next one has H for here and * for a network operator.
                line(":irc.test 352 Nube #orbelnet ~voz 10.0.0.7 irc.test Voz G+ :0");
                line(":irc.test 352 Nube #orbelnet nube orbelnet.test irc.test Nube H*~ :0 Nube");
                line(":irc.test 315 Nube #orbelnet :End of /WHO list.");
            },
            "who-full", saved);
        shoot(
            "whoResultsDialog",
            [&] {
                QVERIFY(shellRouter().request(shell::OpenWhoResults { "#vacio" }));
                line(":irc.test 315 Nube #vacio :End of /WHO list.");
            },
            "who-empty", saved);

        // A tap on a NAMES row: the window goes, the user's menu comes.
        QVERIFY(shellRouter().request(shell::OpenNamesResults { "#orbelnet" }));
        QTRY_VERIFY(opened(*_saver, "namesResultsDialog"));
        QObject* lirio = nullptr;
        // The inner parentheses mark the assignment as meant; it is repeated on each try until the
        // view has made the row.
        QTRY_VERIFY((lirio = row("namesResultsDialog", 3)));
        // Lirio is third in the 353 line but expected at index 3, so rows do not simply follow
        // that line. Checking the nick first keeps the tap from landing on someone else if the
        // order changes.
        QCOMPARE(lirio->property("nick").toString(), "Lirio");
        // Emits the row's own signal by name, so the handlers of a real click run without any
        // pointer position.
        QMetaObject::invokeMethod(lirio, "clicked");
        QTRY_VERIFY(!_saver->find("namesResultsDialog"));
        QTRY_VERIFY(opened(*_saver, "userMenuSheet"));
        auto* menu = qobject_cast<UserMenuState*>(
            _saver->find("userMenuSheet")->property("menuState").value<QObject*>());
        QVERIFY(menu);
        QCOMPARE(menu->nick(), "Lirio");
        // The menu is closed before the LIST part so that it does not stay over the next window.
        QMetaObject::invokeMethod(_saver->find("userMenuSheet"), "close");
        QTRY_VERIFY(!opened(*_saver, "userMenuSheet"));

        // A tap on a LIST row: the window goes and the channel is joined.
        QVERIFY(shellRouter().request(shell::OpenListResults { std::nullopt }));
        line(":irc.test 321 Nube Channel :Users  Name");
        // The only row, so index 0 below is #rol.
        line(":irc.test 322 Nube #rol 17 :Partidas");
        line(":irc.test 323 Nube :End of /LIST");
        QTRY_VERIFY(opened(*_saver, "listResultsDialog"));
        QObject* rol = nullptr;
        QTRY_VERIFY((rol = row("listResultsDialog", 0)));
        QMetaObject::invokeMethod(rol, "clicked");
        QTRY_VERIFY(!_saver->find("listResultsDialog"));
        // Nothing earlier in this run joins #rol, so this JOIN can only come from the tap.
        QTRY_VERIFY(server.texts().contains("JOIN #rol"));
        _fx->scope->read(connectionStatusProvider).set(false);
    }
};

WL_SHOTS_MAIN(TstResultWindowsScreens)
#include "tst_result_windows_screens.moc"
