// Screenshots of the user menu over the chat screen, rendered from the real
// QML: plain (a private conversation), with the moderation block, with the
// actions open, and the custom-action dialog.

#include "../../../qml/shot_case.h"
#include "screens/moderation/user_menu/custom_action_dialog_state.h"
#include "screens/moderation/user_menu/user_menu_state.h"
#include "test_main.h"

class TstUserMenuScreens : public ShotCase {
    Q_OBJECT

    // The menu for `nick`, opened the way a tap on a nick opens it.
    bool openMenu(const QString& nick)
    {
        if (!shellRouter().request(shell::OpenUserMenu { nick }))
            return false;
        return QTest::qWaitFor([this] {
            const QObject* sheet = _saver->find(QStringLiteral("userMenuSheet"));
            return sheet && sheet->property("opened").toBool();
        });
    }
    bool closeMenu()
    {
        QObject* sheet = _saver->find(QStringLiteral("userMenuSheet"));
        if (!sheet)
            return false;
        QMetaObject::invokeMethod(sheet, "close");
        return QTest::qWaitFor([sheet] { return !sheet->property("visible").toBool(); });
    }
    // An item by objectName, made by a Repeater too (those are not QObject
    // children of the item that shows them).
    QQuickItem* findItem(const QString& name) const
    {
        QQuickItem* found = nullptr;
        const std::function<void(QQuickItem*)> visit = [&](QQuickItem* item) {
            if (!found && item->objectName() == name && item->isVisible())
                found = item;
            for (QQuickItem* child : item->childItems())
                visit(child);
        };
        visit(_saver->view()->contentItem());
        return found;
    }
    UserMenuState* menuState() const
    {
        QObject* sheet = _saver->find(QStringLiteral("userMenuSheet"));
        return sheet ? qobject_cast<UserMenuState*>(sheet->property("menuState").value<QObject*>()) : nullptr;
    }

private slots:
    void userMenu_data() { themeRows({ "Oscuro", "Claro" }); }
    void userMenu()
    {
        QFETCH(QString, theme);
        const auto saved = saverFor(QStringLiteral("user-menu"), theme);
        joinOrbelnetAsNube();
        const auto line = [this](const QString& l) { _fx->engine().handleIncomingLine(l); };
        line(QStringLiteral(":irc.test 353 Nube = #orbelnet :@Nube Lirio Bruma"));
        line(QStringLiteral(":irc.test 366 Nube #orbelnet :End of /NAMES list."));
        line(QStringLiteral("@msgid=u1 :Lirio!l@h PRIVMSG #orbelnet :¿Alguien para una partida?"));
        line(QStringLiteral("@msgid=u2 :Lirio!l@h PRIVMSG Nube :Hola, ¿juegas?"));
        _fx->scope->read(notificationSettingsProvider).addCustomAction(QStringLiteral("🎉"), QStringLiteral("Fiesta"));
        _fx->scope->read(currentChannelProvider).set(QStringLiteral("lirio"));
        ChatScreenState* chat = openChat(theme);
        QVERIFY(chat);

        // A private conversation: no moderation block.
        QVERIFY(openMenu(QStringLiteral("Lirio")));
        QVERIFY(menuState());
        QVERIFY(!menuState()->showModeration());
        QVERIFY(findItem(QStringLiteral("userMenuRow_whois")));
        QVERIFY(!findItem(QStringLiteral("userMenuRow_kick")));
        QVERIFY(_saver->settle());
        saved(QStringLiteral("plain"));
        QVERIFY(closeMenu());

        // An operator of the channel on screen.
        _fx->scope->read(currentChannelProvider).set(QStringLiteral("#orbelnet"));
        QVERIFY(openMenu(QStringLiteral("Lirio")));
        QVERIFY(menuState()->showModeration());
        QVERIFY(findItem(QStringLiteral("userMenuRow_kick")));
        QVERIFY(_saver->settle());
        saved(QStringLiteral("moderation"));

        // The actions group open in place.
        menuState()->activate(UserMenuState::Actions);
        QVERIFY(findItem(QStringLiteral("userMenuRow_kiss")));
        QVERIFY(findItem(QStringLiteral("userMenuRow_custom0")));
        QVERIFY(_saver->settle());
        saved(QStringLiteral("actions"));
        // Scrolled down to the custom actions, "Personalizada..." and the
        // moderation block.
        QQuickItem* scroll = findItem(QStringLiteral("userMenuScroll"));
        QQuickItem* newCustom = findItem(QStringLiteral("userMenuRow_newCustomAction"));
        QVERIFY(scroll && newCustom);
        const qreal below = newCustom->mapToItem(scroll, QPointF(0, 0)).y() - scroll->height() / 2;
        scroll->setProperty("contentY", scroll->property("contentY").toReal() + below);
        QVERIFY(_saver->settle());
        saved(QStringLiteral("actions-custom"));

        // "Personalizada...": the sheet goes and the dialog comes.
        const int custom = [this] {
            const auto& rows = menuState()->actionRows()->rows();
            for (int i = 0; i < rows.size(); ++i)
                if (rows.at(i).action == UserMenuState::NewCustomAction)
                    return i;
            return -1;
        }();
        menuState()->activateActionRow(custom);
        QTRY_VERIFY(opened(*_saver, QStringLiteral("customActionDialog")));
        QVERIFY(!_saver->find(QStringLiteral("userMenuSheet"))->property("visible").toBool());
        QObject* emoji = _saver->find(QStringLiteral("customActionEmoji"));
        QObject* label = _saver->find(QStringLiteral("customActionLabel"));
        QVERIFY(emoji && label);
        QVERIFY(_saver->settle());
        saved(QStringLiteral("custom-action-empty"));
        // What typing does: the field's text and the dialog's state.
        auto* dialog = qobject_cast<CustomActionDialogState*>(
            _saver->find(QStringLiteral("customActionDialog"))->property("dialogState").value<QObject*>());
        QVERIFY(dialog);
        QCOMPARE(dialog->nick(), QStringLiteral("Lirio"));
        emoji->setProperty("text", QStringLiteral("🍕🍺"));
        dialog->setEmoji(QStringLiteral("🍕🍺"));
        label->setProperty("text", QStringLiteral("Cena"));
        dialog->setLabel(QStringLiteral("Cena"));
        QCOMPARE(_saver->find(QStringLiteral("customActionEmojiCounter"))->property("text").toString(),
                 QStringLiteral("2/10"));
        QVERIFY(_saver->settle());
        saved(QStringLiteral("custom-action-typed"));
        _fx->scope->read(connectionStatusProvider).set(false);
    }

    // The sheet with the moderation block is taller than a 1100×720 window:
    // the keys and the wheel bring its last rows up, and the moderator
    // menu's ban shows its "Ver bans" bar over the sheet, where a click
    // opens the ban list.
    void tallSheet()
    {
        const QString theme = QStringLiteral("Oscuro");
        ScriptedIrcServer server;
        QVERIFY(server.listen());
        QVERIFY(connectNube(server));
        joinOrbelnetAsNube();
        _fx->engine().handleIncomingLine(QStringLiteral(":irc.test 353 Nube = #orbelnet :@Nube Lirio Bruma"));
        _fx->engine().handleIncomingLine(QStringLiteral(":irc.test 366 Nube #orbelnet :End of /NAMES list."));
        ChatScreenState* chat = openChat(theme);
        QVERIFY(chat);
        QCOMPARE(_saver->view()->size(), kWide);
        QVERIFY(openMenu(QStringLiteral("Lirio")));
        QQuickItem* scroll = findItem(QStringLiteral("userMenuScroll"));
        QVERIFY(scroll);
        const QStringList last { QStringLiteral("userMenuRow_ban"), QStringLiteral("userMenuRow_op"),
                                 QStringLiteral("userMenuRow_voice") };
        for (const QString& row : last)
            QVERIFY2(!onScreen(findItem(row)), qPrintable(row));

        // The keyboard: End goes to the last row, Home back to the header.
        QTest::keyClick(_saver->view(), Qt::Key_End);
        for (const QString& row : last)
            QVERIFY2(onScreen(findItem(row)), qPrintable(row));
        QTest::keyClick(_saver->view(), Qt::Key_Home);
        QCOMPARE(scroll->property("contentY").toReal(), 0.0);
        QTest::keyClick(_saver->view(), Qt::Key_PageDown);
        QVERIFY(scroll->property("contentY").toReal() > 0);
        QTest::keyClick(_saver->view(), Qt::Key_Home);

        // The wheel, as a person turns it over the sheet.
        for (int turn = 0; turn < 10 && !onScreen(findItem(QStringLiteral("userMenuRow_voice"))); ++turn)
            QVERIFY(wheel(scroll, -2));
        for (const QString& row : last)
            QVERIFY2(onScreen(findItem(row)), qPrintable(row));
        QVERIFY(_saver->settle());
        saverFor(QStringLiteral("user-menu"), theme)(QStringLiteral("moderation-end"));

        // The moderator menu's ban: its bar shows over the sheet, and its
        // "Ver bans" opens the channel's ban list.
        QVERIFY(click(QStringLiteral("moderatorMenuButton")));
        QTRY_VERIFY(opened(*_saver, QStringLiteral("moderatorMenuPopup")));
        QTRY_VERIFY(shown(QStringLiteral("moderatorItem_ban")));
        QVERIFY(_saver->settle());
        QVERIFY(click(QStringLiteral("moderatorItem_ban")));
        QVERIFY(server.waitForLine(QRegularExpression(QStringLiteral("^MODE #orbelnet \\+b Lirio$"))));
        QTRY_VERIFY(opened(*_saver, QStringLiteral("chatSnack")));
        QTRY_VERIFY(!_saver->find(QStringLiteral("moderatorMenuPopup"))->property("visible").toBool());
        QVERIFY(_saver->find(QStringLiteral("userMenuSheet"))->property("opened").toBool());
        QQuickItem* action = findItem(QStringLiteral("chatSnackAction"));
        QVERIFY(action);
        QCOMPARE(action->property("text").toString(), QStringLiteral("Ver bans"));
        QVERIFY(onScreen(action));
        QVERIFY(_saver->settle());
        saverFor(QStringLiteral("user-menu"), theme)(QStringLiteral("ban-snack"));
        // The bar stays until used; the sheet closed and opened again comes
        // under it, not over it.
        QVERIFY(closeMenu());
        QVERIFY(openMenu(QStringLiteral("Lirio")));
        QVERIFY(_saver->find(QStringLiteral("chatSnack"))->property("opened").toBool());
        QVERIFY(_saver->settle());
        saverFor(QStringLiteral("user-menu"), theme)(QStringLiteral("ban-snack-reopened"));
        QVERIFY(click(QStringLiteral("chatSnackAction")));
        QTRY_VERIFY(opened(*_saver, QStringLiteral("banListDialog")));
        QVERIFY(server.waitForLine(QRegularExpression(QStringLiteral("^MODE #orbelnet \\+b$"))));
        _fx->scope->read(connectionStatusProvider).set(false);
    }
};

WL_SHOTS_MAIN(TstUserMenuScreens)
#include "tst_user_menu_screens.moc"
