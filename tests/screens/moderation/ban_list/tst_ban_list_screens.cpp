// The ban list as a person sees it over the chat screen, in a real X
// window: empty as it opens, full with thirty bans, and the add-ban dialog
// with a mask typed, which closes alone once the ban went out (by "Banear"
// or by Enter, trimmed) and stays open on blanks.

#include "../../../qml/shot_case.h"
#include "screens/moderation/ban_list/ban_list_state.h"
#include "test_main.h"

class TstBanListScreens : public ShotCase {
    Q_OBJECT

private slots:
    void banList_data() { themeRows({ "Oscuro", "Claro" }); }
    void banList()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(QStringLiteral("ban-list"), theme);

        // Nube is connected to a server that writes down what it gets.
        ScriptedIrcServer server;
        QVERIFY(server.listen());
        QVERIFY(connectNube(server));
        joinOrbelnetAsNube();
        QVERIFY(openChat(theme));

        // Opened as the topic bar and the menus open it.
        QVERIFY(shellRouter().request(shell::OpenBanList { QStringLiteral("#orbelnet") }));
        QTRY_VERIFY(opened(s, QStringLiteral("banListDialog")));
        QVERIFY(server.waitForLineCount(1));
        QTRY_VERIFY(server.texts().contains(QStringLiteral("MODE #orbelnet +b")));
        QVERIFY(s.settle());
        saved(QStringLiteral("empty"));

        const QStringList setters { QStringLiteral("Lirio"), QStringLiteral("irc.orbelnet.test"), QString() };
        for (int i = 0; i < 30; ++i) {
            const QString mask = i % 3 == 0 ? QStringLiteral("Molesto%1!*@*").arg(i)
                                            : QStringLiteral("*!*@cliente-%1.dinamica.example.net").arg(i);
            QString line = QStringLiteral(":irc.test 367 Nube #orbelnet ") + mask;
            if (!setters[i % 3].isEmpty())
                line += QLatin1Char(' ') + setters[i % 3] + QStringLiteral(" %1").arg(1'741'165'620 + i * 3600);
            _fx->engine().handleIncomingLine(line);
        }
        auto* state = qobject_cast<BanListState*>(
            s.find(QStringLiteral("banListDialog"))->property("listState").value<QObject*>());
        QVERIFY(state);
        QCOMPARE(state->countText(), QStringLiteral("30 bans"));
        QVERIFY(s.settle());
        saved(QStringLiteral("full"));

        state->showAddBanDialog();
        QTRY_VERIFY(opened(s, QStringLiteral("addBanDialog")));
        QObject* field = s.find(QStringLiteral("addBanField"));
        QVERIFY(field);
        QTRY_VERIFY(field->property("activeFocus").toBool());
        field->setProperty("text", QStringLiteral("*!*@spam.example.net"));
        QVERIFY(s.settle());
        saved(QStringLiteral("add-ban"));

        // "Banear" closes the add-ban dialog alone.
        QObject* submit = s.find(QStringLiteral("addBanSubmit"));
        QVERIFY(submit);
        QMetaObject::invokeMethod(submit, "clicked");
        QTRY_VERIFY(!s.find(QStringLiteral("addBanDialog"))->property("visible").toBool());
        QVERIFY(opened(s, QStringLiteral("banListDialog")));
        QTRY_VERIFY(server.texts().contains(QStringLiteral("MODE #orbelnet +b *!*@spam.example.net")));

        // Blanks alone keep the dialog open; Enter sends the text trimmed.
        state->showAddBanDialog();
        QTRY_VERIFY(opened(s, QStringLiteral("addBanDialog")));
        QTRY_VERIFY(field->property("activeFocus").toBool());
        QCOMPARE(field->property("text").toString(), QString());
        const auto type = [&s](const char* text) {
            for (const char* c = text; *c; ++c)
                QTest::keyClick(s.view(), *c);
        };
        type("   ");
        QMetaObject::invokeMethod(submit, "clicked");
        QVERIFY(opened(s, QStringLiteral("addBanDialog")));
        type("Beto  ");
        QTest::keyClick(s.view(), Qt::Key_Return);
        QTRY_VERIFY(!s.find(QStringLiteral("addBanDialog"))->property("visible").toBool());
        QTRY_VERIFY(server.texts().contains(QStringLiteral("MODE #orbelnet +b Beto")));
        QVERIFY(opened(s, QStringLiteral("banListDialog")));
        _fx->scope->read(connectionStatusProvider).set(false);
    }

    // The open list follows the server, as a person uses it: a ban typed in
    // the add-ban dialog and a row's remove button, each confirmed by the
    // server's MODE line, bring the listing (367, 368) again and the rows
    // change without "Recargar lista de bans".
    void followsTheServer()
    {
        const QString theme = QStringLiteral("Oscuro");
        ScreenshotSaver& s = *_saver;
        ScriptedIrcServer server;
        QVERIFY(server.listen());
        QVERIFY(connectNube(server));
        joinOrbelnetAsNube();
        QVERIFY(openChat(theme));
        const auto requests = [&server] { return server.texts().count(QStringLiteral("MODE #orbelnet +b")); };
        const auto answer = [this](const QStringList& masks) {
            for (const QString& mask : masks)
                _fx->engine().handleIncomingLine(QStringLiteral(":irc.test 367 Nube #orbelnet ") + mask
                                                 + QStringLiteral(" Nube 1741165620"));
            _fx->engine().handleIncomingLine(QStringLiteral(":irc.test 368 Nube #orbelnet :End of Channel Ban List"));
        };
        const auto counted = [&s] { return s.find(QStringLiteral("banListCount"))->property("text").toString(); };

        QVERIFY(shellRouter().request(shell::OpenBanList { QStringLiteral("#orbelnet") }));
        QTRY_VERIFY(opened(s, QStringLiteral("banListDialog")));
        QTRY_COMPARE(requests(), 1);
        answer({ QStringLiteral("*!*@a.example"), QStringLiteral("Pesado!*@*") });
        QTRY_COMPARE(counted(), QStringLiteral("2 bans"));

        // "Añadir ban", typed and sent with "Banear".
        QVERIFY(click(QStringLiteral("banListAdd")));
        QTRY_VERIFY(opened(s, QStringLiteral("addBanDialog")));
        QTRY_VERIFY(s.find(QStringLiteral("addBanField"))->property("activeFocus").toBool());
        for (const char c : QByteArrayLiteral("Molesto"))
            QTest::keyClick(s.view(), c);
        QVERIFY(click(QStringLiteral("addBanSubmit")));
        QTRY_VERIFY(server.texts().contains(QStringLiteral("MODE #orbelnet +b Molesto")));
        QCOMPARE(counted(), QStringLiteral("2 bans"));
        _fx->engine().handleIncomingLine(QStringLiteral(":Nube!n@h.example MODE #orbelnet +b Molesto!*@*"));
        QTRY_COMPARE(requests(), 2);
        answer({ QStringLiteral("*!*@a.example"), QStringLiteral("Pesado!*@*"), QStringLiteral("Molesto!*@*") });
        QTRY_COMPARE(counted(), QStringLiteral("3 bans"));
        QTRY_VERIFY(shown(QStringLiteral("banRemove_2")));

        // The first row's remove button.
        QVERIFY(click(QStringLiteral("banRemove_0")));
        QTRY_VERIFY(server.texts().contains(QStringLiteral("MODE #orbelnet -b *!*@a.example")));
        _fx->engine().handleIncomingLine(QStringLiteral(":Nube!n@h.example MODE #orbelnet -b *!*@a.example"));
        QTRY_COMPARE(requests(), 3);
        answer({ QStringLiteral("Pesado!*@*"), QStringLiteral("Molesto!*@*") });
        QTRY_COMPARE(counted(), QStringLiteral("2 bans"));
        QVERIFY(!shown(QStringLiteral("banRemove_2")));
        QVERIFY(s.settle());
        saverFor(QStringLiteral("ban-list"), theme)(QStringLiteral("followed"));
        QCOMPARE(requests(), 3);
        _fx->scope->read(connectionStatusProvider).set(false);
    }
};

WL_SHOTS_MAIN(TstBanListScreens)
#include "tst_ban_list_screens.moc"
