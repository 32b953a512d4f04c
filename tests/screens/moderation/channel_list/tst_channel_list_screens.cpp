// The channel browser as a person sees it over the chat screen, in a real
// X window: loading as it opens, full with the network's own channel,
// a search that matches nothing, and the manual join dialog with a name
// typed, which joins and closes both dialogs.

#include "../../../qml/shot_case.h"
#include "screens/moderation/channel_list/channel_list_dialog_state.h"
#include "test_main.h"

class TstChannelListScreens : public ShotCase {
    Q_OBJECT

private slots:
    // One row per theme: browser() runs from start to end for each, with a server and a connection
    // of its own.
    void browser_data() { themeRows({ "Oscuro", "Claro" }); }
    void browser()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(QStringLiteral("channel-list"), theme);

        // Nube is connected to a server that writes down what it gets.
        ScriptedIrcServer server;
        QVERIFY(server.listen());
        QVERIFY(connectNube(server));
        joinOrbelnetAsNube();
        QVERIFY(openChat(theme));

        QVERIFY(shellRouter().request(shell::OpenChannelList {}));
        QTRY_VERIFY(opened(s, QStringLiteral("channelListDialog")));
        // Waits until the request has really reached the server, so the loading state checked next
        // belongs to a LIST that is under way.
        QTRY_VERIFY(server.texts().contains(QStringLiteral("LIST")));
        auto* state = qobject_cast<ChannelListDialogState*>(
            s.find(QStringLiteral("channelListDialog"))->property("listState").value<QObject*>());
        QVERIFY(state);
        QVERIFY(state->isLoading());
        // Reload is off while an answer is awaited; the same button is checked again once the list
        // is full.
        QVERIFY(!s.find(QStringLiteral("channelListReload"))->property("enabled").toBool());
        QVERIFY(s.settle());
        saved(QStringLiteral("loading"));

        // The first topic is for "#Orbelnet" alone; the loop below cycles through the other three:
        // a short one, none, and a long one with colour codes. The "\x03" stands in a literal of
        // its own because a hex escape takes in every hex digit after it, so "\x0304" would become
        // a single character.
        const QStringList topics {
            QStringLiteral("Canal principal de la red: normas en la web, sé amable"),
            QStringLiteral("Ayuda con tu cliente, tu nick y tus canales"),
            QString(),
            QStringLiteral("\x03") + QStringLiteral("04Música\x03 de los 80 y 90 — pide tu canción y la ponemos en cuanto "
                                                    "podamos, sin prisas; aquí se viene a pasarlo bien con buena "
                                                    "compañía y mejor música, toda la noche"),
        };
        // The answer is handed to the engine line by line instead of coming from the server, so
        // the browser stays in its loading state until the picture above has been taken.
        _fx->engine().handleIncomingLine(QStringLiteral(":irc.test 321 Nube Channel :Users  Name"));
        _fx->engine().handleIncomingLine(QStringLiteral(":irc.test 322 Nube #Orbelnet 348 :") + topics[0]);
        // Counts fall from 200 by 7 a row, down to 39 for i = 23. The topic index 1 + i % 3 runs
        // 1, 2, 3 and starts over, so it never reaches the topic of the main channel.
        for (int i = 0; i < 24; ++i) {
            QString line = QStringLiteral(":irc.test 322 Nube #sala-%1 %2").arg(i).arg(200 - i * 7);
            // An entry without a topic ends after its user count, with no colon part at all, as
            // "#sala-1 193" does.
            if (!topics[1 + i % 3].isEmpty())
                line += QStringLiteral(" :") + topics[1 + i % 3];
            _fx->engine().handleIncomingLine(line);
        }
        _fx->engine().handleIncomingLine(QStringLiteral(":irc.test 322 Nube #un-nombre-de-canal-muy-largo-que-no-cabe-"
                                                        "entero-en-la-fila-de-ninguna-manera-posible 3 :corto"));
        _fx->engine().handleIncomingLine(QStringLiteral(":irc.test 323 Nube :End of /LIST"));
        QTRY_VERIFY(!state->isLoading());
        // One main channel, 24 from the loop and the one with the very long name make 26.
        QCOMPARE(state->countText(), QStringLiteral("26 canales disponibles"));
        QVERIFY(s.find(QStringLiteral("channelListReload"))->property("enabled").toBool());
        QVERIFY(s.settle());
        saved(QStringLiteral("full"));

        QObject* search = s.find(QStringLiteral("channelListSearch"));
        QVERIFY(search);
        // Setting the property skips the keyboard. The count is compared on the next line without
        // a wait, so the filter has to follow a text change at once. No name or topic above
        // contains "karaoke".
        search->setProperty("text", QStringLiteral("karaoke"));
        QCOMPARE(state->count(), 0);
        QCOMPARE(s.find(QStringLiteral("channelListEmptyText"))->property("text").toString(),
                 QStringLiteral("No se encontraron canales"));
        QVERIFY(s.settle());
        saved(QStringLiteral("empty-search"));

        QObject* manual = s.find(QStringLiteral("channelListManualJoin"));
        QVERIFY(manual);
        // Emits the button's signal directly, so neither the pointer nor the button's position
        // plays a part.
        QMetaObject::invokeMethod(manual, "clicked");
        QTRY_VERIFY(opened(s, QStringLiteral("channelManualJoinDialog")));
        QObject* field = s.find(QStringLiteral("channelManualJoinField"));
        QVERIFY(field);
        // Key events go to the window and from there to the item with active focus. Typing before
        // the field has it would send the letters elsewhere.
        QTRY_VERIFY(field->property("activeFocus").toBool());
        // Sends one key click per char, so the text has to be plain ASCII.
        const auto type = [&s](const char* text) {
            for (const char* c = text; *c; ++c)
                QTest::keyClick(s.view(), *c);
        };
        // Blanks alone leave it open; Enter does not join.
        type("   ");
        QObject* submit = s.find(QStringLiteral("channelManualJoinSubmit"));
        QVERIFY(submit);
        QMetaObject::invokeMethod(submit, "clicked");
        QVERIFY(opened(s, QStringLiteral("channelManualJoinDialog")));
        // Clears the three blanks, so that the picture shows the name alone.
        field->setProperty("text", QString());
        type("Tertulia");
        QTest::keyClick(s.view(), Qt::Key_Return);
        QVERIFY(opened(s, QStringLiteral("channelManualJoinDialog")));
        QVERIFY(s.settle());
        saved(QStringLiteral("manual-join"));

        // "Unirse" joins "#tertulia" and closes both dialogs.
        QMetaObject::invokeMethod(submit, "clicked");
        // The typed "Tertulia" has no "#" and a capital; the join adds the one and lower-cases the
        // other.
        QTRY_VERIFY(!s.find(QStringLiteral("channelManualJoinDialog"))->property("visible").toBool());
        QTRY_VERIFY(!s.find(QStringLiteral("channelListDialog"))->property("visible").toBool());
        // The line crosses a real socket, so it may reach the server after the dialogs have
        // closed.
        QTRY_VERIFY(server.texts().contains(QStringLiteral("JOIN #tertulia")));
        _fx->scope->read(connectionStatusProvider).set(false);
    }
};

WL_SHOTS_MAIN(TstChannelListScreens)
#include "tst_channel_list_screens.moc"
