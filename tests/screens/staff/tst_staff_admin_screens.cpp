// The staff page as a person sees it, in a real X window, driven by clicks:
// the answer of a search, the ban dialog (and its refusal of a mask with a
// blank), the KILL dialog refusing an empty reason, and the action log, in a
// dark and a brand theme; and a nick off the staff list, whose page closes
// by itself.

#include "../../qml/shot_case.h"
#include "screens/staff/staff_admin_state.h"
#include "test_main.h"

#include <QQuickView>

// Drives the QML page by item name: it clicks, feeds scripted WHOIS lines to the engine, then
// checks the items' texts together with the page's StaffAdminState. The staff list and the own
// nick must be in place before the page opens, because a page opened with an unlisted nick leaves
// again. The page is reached in three settings: over a small test stage, from the chat's two
// menus, and with a nick that is not listed. Pictures are saved after settle(), so that they show
// a finished state.
class TstStaffAdminScreens : public ShotCase {
    Q_OBJECT

private:
    // The source directory from the environment wins; without it the stage is looked for beside
    // this source file, which needs the path recorded at build time to be valid still.
    QUrl stage() const
    {
        QString dir = qEnvironmentVariable("WYRMLIGHT_SOURCE_DIR");
        dir = dir.isEmpty() ? QFileInfo(QStringLiteral(__FILE__)).absolutePath()
                            : dir + QStringLiteral("/tests/screens/staff");
        return QUrl::fromLocalFile(QDir(dir).filePath(QStringLiteral("StaffShotsStage.qml")));
    }

    // Changes a copy of the current settings and publishes it, so the other values survive.
    static void makeStaff(const QString& nick)
    {
        DeploymentSettings settings = DeploymentSettings::instance();
        settings.set(QStringLiteral("staff/nicks"), nick);
        DeploymentSettings::setInstance(settings);
    }

    // Pushes the page over the stage's first page; its state once it stopped
    // sliding in.
    StaffAdminState* openPage()
    {
        // Gives null at the first step that fails, and the caller checks for it: Qt's QVERIFY
        // returns without a value and so cannot be used in a function that returns a pointer.
        QObject* stack = _saver->find(QStringLiteral("staffStack"));
        if (!stack || !QMetaObject::invokeMethod(_saver->view()->rootObject(), "openStaff"))
            return nullptr;
        // Depth 2 is the stage's first page plus the staff page. Depth alone is not enough, as the
        // stack counts the new page while it is still sliding; `busy` turns false at the end of
        // the transition.
        if (!QTest::qWaitFor([&] { return stack->property("depth").toInt() == 2 && !stack->property("busy").toBool(); }))
            return nullptr;
        QObject* page = stack->property("currentItem").value<QObject*>();
        return page ? qobject_cast<StaffAdminState*>(page->property("controller").value<QObject*>()) : nullptr;
    }

    void setText(const QString& name, const QString& text)
    {
        // QVERIFY2 returns from this helper alone: a missing field is recorded under its name, and
        // the caller carries on with its next step.
        QObject* field = _saver->find(name);
        QVERIFY2(field, qPrintable(name));
        field->setProperty("text", text);
    }

    QString textOf(const QString& name) const
    {
        const QObject* o = _saver->find(name);
        return o ? o->property("text").toString() : QStringLiteral("(missing)");
    }

private slots:
    // Each theme is a data row, so the whole walk below runs once per theme.
    void staffPage_data() { themeRows({ "Oscuro", "Gloamtide" }); }
    void staffPage()
    {
        QFETCH(QString, theme);
        const auto saved = saverFor(QStringLiteral("staff"), theme);
        ScreenshotSaver& s = *_saver;
        ScriptedIrcServer server;
        QVERIFY(server.listen());
        QVERIFY(connectNube(server));
        // The welcome goes straight into the engine instead of through the scripted server, which
        // saves a wait on the network.
        _fx->engine().handleIncomingLine(QStringLiteral(":irc.test 001 Nube :Bienvenido"));
        makeStaff(QStringLiteral("nube"));
        _fx->scope->read(currentNicknameProvider).set(QStringLiteral("Nube"));
        // The idle time is shown by preference; without this the 317 line below would leave no
        // trace on the card.
        _fx->scope->read(messageFormatPreferencesProvider).setShowIdle(true);
        QVERIFY(ScreenshotSaver::setTheme(*_fx->scope, theme));
        QVERIFY(s.load(QSize(720, 1000), stage()));
        StaffAdminState* staff = openPage();
        QVERIFY(staff);
        QTRY_VERIFY(shown(QStringLiteral("staffPage")));
        // The log is still empty, so there is no button for it; it appears after the first ban
        // further down.
        QVERIFY(!shown(QStringLiteral("staffHistoryButton")));

        // A search and its answer.
        setText(QStringLiteral("staffSearchField"), QStringLiteral("Beto"));
        QVERIFY(click(QStringLiteral("staffSearchButton")));
        // The search must be pending before the answer is fed in, since an answer that no search
        // waits for does not fill the card.
        QTRY_VERIFY(staff->searching());
        // The numerics are user (311), server (312), operator (313), idle and sign-on (317),
        // channels (319), away (301) and end (318). The 3725 idle seconds are 1 h 2 min 5 s, which
        // the card's format shortens to "1h 2m".
        for (const char* line :
             { ":irc.test 311 Nube Beto bu beto.example * :Beto Real",
               ":irc.test 312 Nube Beto irc.test :Servidor de pruebas de Orbelnet",
               ":irc.test 313 Nube Beto :is an IRC operator",
               ":irc.test 317 Nube Beto 3725 1741165620 :seconds idle, signon time",
               ":irc.test 319 Nube Beto :#orbelnet @#ayuda +#juegos", ":irc.test 301 Nube Beto :Vuelvo en un rato",
               ":irc.test 318 Nube Beto :End of /WHOIS list." })
            _fx->engine().handleIncomingLine(QString::fromUtf8(line));
        QTRY_VERIFY(shown(QStringLiteral("staffUserCard")));
        QVERIFY(shown(QStringLiteral("staffAwayBox")));
        QCOMPARE(textOf(QStringLiteral("staffUserNick")), QStringLiteral("Beto"));
        QVERIFY(s.settle());
        saved(QStringLiteral("search-result"));

        // The ban dialog on the user's mask; a mask with a blank is refused.
        QVERIFY(click(QStringLiteral("staffChip_GLINE")));
        QTRY_VERIFY(opened(s, QStringLiteral("staffBanDialog")));
        // The mask is put together from the 311 line: user "bu" and host "beto.example". The
        // duration comes prefilled.
        QCOMPARE(textOf(QStringLiteral("staffBanMask")), QStringLiteral("bu@beto.example"));
        QCOMPARE(textOf(QStringLiteral("staffBanDuration")), QStringLiteral("30d"));
        setText(QStringLiteral("staffBanReason"), QStringLiteral("Spam repetido\nen #orbelnet"));
        QVERIFY(s.settle());
        saved(QStringLiteral("ban-dialog"));
        // IRC splits parameters at blanks, so this mask would reach the server as two, with
        // "@beto.example" in the place of the duration.
        setText(QStringLiteral("staffBanMask"), QStringLiteral("bu @beto.example"));
        QVERIFY(click(QStringLiteral("staffBanExecute")));
        QTRY_VERIFY(shown(QStringLiteral("staffBanMessage")));
        QCOMPARE(textOf(QStringLiteral("staffBanMessage")), StaffAdminState::kMaskBlankText);
        // The dialog stays up with its other fields filled in, so correcting the mask is enough
        // for the second click to succeed.
        QVERIFY(s.find(QStringLiteral("staffBanDialog"))->property("visible").toBool());
        QVERIFY(s.settle());
        saved(QStringLiteral("ban-refused"));
        setText(QStringLiteral("staffBanMask"), QStringLiteral("*@beto.example"));
        QVERIFY(click(QStringLiteral("staffBanExecute")));
        QTRY_VERIFY(!s.find(QStringLiteral("staffBanDialog"))->property("visible").toBool());
        // One entry after two clicks: the refused attempt left none.
        QCOMPARE(staff->log()->count(), 1);
        QTRY_VERIFY(shown(QStringLiteral("staffHistoryButton")));

        // The KILL dialog: an empty reason keeps it open and says so.
        QVERIFY(click(QStringLiteral("staffQuick_kill")));
        QTRY_VERIFY(opened(s, QStringLiteral("staffKillDialog")));
        QCOMPARE(textOf(QStringLiteral("staffKillNick")), QStringLiteral("Beto"));
        QVERIFY(click(QStringLiteral("staffKillExecute")));
        QTRY_COMPARE(textOf(QStringLiteral("staffKillMessage")), StaffAdminState::kKillReasonText);
        QVERIFY(s.find(QStringLiteral("staffKillDialog"))->property("visible").toBool());
        QVERIFY(s.settle());
        saved(QStringLiteral("kill-dialog"));
        setText(QStringLiteral("staffKillReason"), QStringLiteral("Flood en #orbelnet"));
        QVERIFY(click(QStringLiteral("staffKillExecute")));
        QTRY_VERIFY(!s.find(QStringLiteral("staffKillDialog"))->property("visible").toBool());
        // The GLINE and the accepted KILL; the click with the empty reason added nothing.
        QCOMPARE(staff->log()->count(), 2);

        // The log, newest first.
        QVERIFY(click(QStringLiteral("staffHistoryButton")));
        QTRY_VERIFY(opened(s, QStringLiteral("staffActionLogDialog")));
        QVERIFY(s.settle());
        saved(QStringLiteral("action-log"));
        QVERIFY(click(QStringLiteral("staffActionLogClose")));
        // The log dialog has to be gone before the next click, which is meant for the page beneath
        // it.
        QTRY_VERIFY(!s.find(QStringLiteral("staffActionLogDialog"))->property("visible").toBool());

        // A quick action: its snack bar.
        QVERIFY(click(QStringLiteral("staffQuick_lusers")));
        QTRY_COMPARE(textOf(QStringLiteral("staffSnack")), QStringLiteral("Solicitando estadísticas..."));
    }

    // The chat screen's main menu row and the operator menu's tile both put
    // the page on the application's page stack, over the chat.
    void openedFromTheChat()
    {
        makeStaff(QStringLiteral("nube"));
        joinOrbelnetAsNube();
        ChatScreenState* chat = openChat(QStringLiteral("Oscuro"));
        QVERIFY(chat);
        // Asks for both the page item on the application's stack and its staff content, so the
        // restricted view would not pass.
        const auto staffOnTop = [this] {
            QQuickItem* page = item(QStringLiteral("staffAdminScreen"));
            return page && page->isVisible() && shown(QStringLiteral("staffPage"));
        };
        chat->chooseMenuItem(QStringLiteral("staff_admin"));
        QTRY_VERIFY(staffOnTop());
        QVERIFY(QMetaObject::invokeMethod(item(QStringLiteral("staffAdminScreen")), "goBack"));
        // Waits until the first page is gone; otherwise the check after the operator menu could be
        // met by this page instead of a new one.
        QTRY_VERIFY(!item(QStringLiteral("staffAdminScreen")));

        QObject* layer = _saver->find(QStringLiteral("operatorLayer"));
        QVERIFY(layer);
        QVERIFY(QMetaObject::invokeMethod(layer->property("state").value<QObject*>(), "openIRCOpMenu"));
        QObject* menu = _saver->find(QStringLiteral("ircOpMenu"));
        QVERIFY(menu);
        QVERIFY(QMetaObject::invokeMethod(menu->property("menuState").value<QObject*>(), "choose",
                                          Q_ARG(QString, QStringLiteral("staff_panel"))));
        QTRY_VERIFY(staffOnTop());
        // Choosing the tile must also close the menu, or it would stay over the page it opened.
        QTRY_VERIFY(!menu->property("visible").toBool());
    }

    // Off the staff list: the restricted page, then the page leaves.
    void restrictedPageCloses()
    {
        makeStaff(QStringLiteral("ana"));
        _fx->scope->read(currentNicknameProvider).set(QStringLiteral("Zoe"));
        QVERIFY(_saver->load(QSize(480, 640), stage()));
        QObject* stack = _saver->find(QStringLiteral("staffStack"));
        QVERIFY(stack);
        QVERIFY(QMetaObject::invokeMethod(_saver->view()->rootObject(), "openStaff"));
        // Depth must be seen at 2 before it is seen at 1. Checking for 1 alone would pass at once,
        // before the page had been pushed.
        QTRY_COMPARE(stack->property("depth").toInt(), 2);
        QTRY_COMPARE(stack->property("depth").toInt(), 1);
    }
};

WL_SHOTS_MAIN(TstStaffAdminScreens)
#include "tst_staff_admin_screens.moc"
