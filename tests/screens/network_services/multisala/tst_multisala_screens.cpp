// The multi-room dialog as a person sees it over the chat screen, in a real
// X window: as it opens from the side panel's route, with search results
// and invitee tags, as a public room; then "Crear sala" closes it and the
// room is joined, moded and the invitations go out, in that order;
// "Cancelar" during a search forgets it.

#include "../../../qml/shot_case.h"
#include "screens/network_services/multisala/multisala_dialog_state.h"
#include "test_main.h"

class TstMultisalaScreens : public ShotCase {
    Q_OBJECT

private slots:
    void multisala_data() { themeRows({ "Oscuro", "Claro" }); }
    void multisala()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(QStringLiteral("multisala"), theme);

        // Nube is connected to a server that writes down what it gets.
        ScriptedIrcServer server;
        QVERIFY(server.listen());
        QVERIFY(connectNube(server));
        joinOrbelnetAsNube();
        _fx->engine().handleIncomingLine(
            QStringLiteral(":irc.test 353 Nube = #orbelnet :@Nube Lirio +Brisa Cometa Duna Estrella"));
        _fx->engine().handleIncomingLine(QStringLiteral(":irc.test 366 Nube #orbelnet :End of /NAMES list."));
        QVERIFY(openChat(theme));

        // Opened as the side panel's "Unirse multisala" opens it.
        QVERIFY(shellRouter().request(shell::OpenMultisala { QStringLiteral("#orbelnet") }));
        QTRY_VERIFY(opened(s, QStringLiteral("multisalaDialog")));
        auto* state = qobject_cast<MultisalaDialogState*>(
            s.find(QStringLiteral("multisalaDialog"))->property("dialogState").value<QObject*>());
        QVERIFY(state);
        QCOMPARE(state->members()->rowCount(), 5);
        QVERIFY(!s.find(QStringLiteral("multisalaCreate"))->property("enabled").toBool());
        QVERIFY(s.settle());
        saved(QStringLiteral("empty"));

        // A network search, two results and a member chosen, one typed.
        state->setSearchText(QStringLiteral("lu"));
        state->searchNetwork();
        QTRY_VERIFY(server.texts().contains(QStringLiteral("WHO 0")));
        const QStringList found { QStringLiteral("Luna"), QStringLiteral("Lucero"), QStringLiteral("Luz_del_Alba"),
                                  QStringLiteral("Lucia"), QStringLiteral("Lupe") };
        for (const QString& nick : found)
            _fx->engine().handleIncomingLine(QStringLiteral(":irc.test 352 Nube * u h.example irc.test %1 H :0 %2")
                                                 .arg(nick, nick == QStringLiteral("Lupe") ? QString() : QStringLiteral("Habitante de ") + nick + QStringLiteral(" con un nombre real bastante largo")));
        _fx->engine().handleIncomingLine(QStringLiteral(":irc.test 315 Nube 0 :End of /WHO list."));
        QTRY_VERIFY(!state->searching());
        QCOMPARE(state->results()->rowCount(), 5);
        state->toggleResult(QStringLiteral("Lucero"));
        state->toggleResult(QStringLiteral("Luna"));
        state->setMemberChecked(QStringLiteral("Brisa"), true);
        QVERIFY(s.find(QStringLiteral("multisalaCreate"))->property("enabled").toBool());
        QCOMPARE(s.find(QStringLiteral("multisalaSelectedCount"))->property("text").toString(),
                 "3 invitados seleccionados");
        QVERIFY(s.settle());
        saved(QStringLiteral("results"));

        // A typed nick clears the results; a public room has no key field.
        state->setSearchText(QStringLiteral("Viajero"));
        state->addManualNick();
        state->setPrivateRoom(false);
        state->setRoomName(QStringLiteral("#tertulia"));
        QVERIFY(s.settle());
        saved(QStringLiteral("public"));

        // "Crear sala" closes the dialog; the lines follow the JOIN.
        QObject* create = s.find(QStringLiteral("multisalaCreate"));
        QMetaObject::invokeMethod(create, "clicked");
        QTRY_VERIFY(!s.find(QStringLiteral("multisalaDialog"))->property("visible").toBool());
        const QStringList expected { QStringLiteral("JOIN #tertulia"), QStringLiteral("INVITE Lucero #tertulia"),
                                     QStringLiteral("INVITE Luna #tertulia"), QStringLiteral("INVITE Brisa #tertulia"),
                                     QStringLiteral("INVITE Viajero #tertulia") };
        QTRY_VERIFY(server.texts().contains(expected.last()));
        QStringList sent;
        for (const QString& line : server.texts())
            if (line.startsWith(QStringLiteral("JOIN #tertulia")) || line.startsWith(QStringLiteral("INVITE ")))
                sent << line;
        QCOMPARE(sent, expected);

        // Opened afresh; "Cancelar" during a search forgets it: its answer
        // comes to nothing.
        QVERIFY(shellRouter().request(shell::OpenMultisala { QStringLiteral("#orbelnet") }));
        QTRY_VERIFY(opened(s, QStringLiteral("multisalaDialog")));
        QCOMPARE(state->selectedCount(), 0);
        QVERIFY(state->privateRoom());
        state->setSearchText(QStringLiteral("lu"));
        state->searchNetwork();
        QVERIFY(state->searching());
        QMetaObject::invokeMethod(s.find(QStringLiteral("multisalaCancel")), "clicked");
        QTRY_VERIFY(!s.find(QStringLiteral("multisalaDialog"))->property("visible").toBool());
        QVERIFY(!state->searching());
        _fx->engine().handleIncomingLine(QStringLiteral(":irc.test 352 Nube * u h.example irc.test Luna H :0 Luna"));
        _fx->engine().handleIncomingLine(QStringLiteral(":irc.test 315 Nube 0 :End of /WHO list."));
        QCOMPARE(state->results()->rowCount(), 0);
        _fx->scope->read(connectionStatusProvider).set(false);
    }
};

WL_SHOTS_MAIN(TstMultisalaScreens)
#include "tst_multisala_screens.moc"
