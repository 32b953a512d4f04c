// Screenshots of the channel settings menu over the chat screen, rendered
// from the real QML, for an operator, a voice and a member without prefix,
// and of its mode dialog (empty, typed, and refused without a connection).
// Each picture also checks what the sheet offers, and the gift tile's
// pickers and the topic tile's dialog are followed through the screen.

#include "../../../qml/shot_case.h"
#include "providers/not_sent_text.h"
#include "screens/moderation/channel_settings/channel_settings_menu_state.h"
#include "test_main.h"

namespace {

const QStringList kTiles { "channelSettingsTopic", "channelSettingsModes", "channelSettingsClearHistory",
                           "channelSettingsGift" };

} // namespace

class TstChannelSettingsScreens : public ShotCase {
    Q_OBJECT

    // The sheet for `channel`, opened the way the user panel's button does.
    bool openMenu(const QString& channel)
    {
        if (!shellRouter().request(shell::OpenChannelSettingsMenu { channel }))
            return false;
        return QTest::qWaitFor([this] {
            const QObject* sheet = _saver->find(QStringLiteral("channelSettingsSheet"));
            return sheet && sheet->property("opened").toBool();
        });
    }
    bool closeMenu()
    {
        QObject* sheet = _saver->find(QStringLiteral("channelSettingsSheet"));
        if (!sheet)
            return false;
        QMetaObject::invokeMethod(sheet, "close");
        return QTest::qWaitFor([sheet] { return !sheet->property("visible").toBool(); });
    }
    // A visible item by objectName anywhere in the window.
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
    QStringList visibleTiles() const
    {
        QStringList out;
        for (const QString& tile : kTiles)
            if (findItem(tile))
                out << tile;
        return out;
    }
    ChannelSettingsMenuState* menuState() const
    {
        QObject* menu = _saver->find(QStringLiteral("channelSettingsMenu"));
        return menu ? qobject_cast<ChannelSettingsMenuState*>(menu->property("menuState").value<QObject*>()) : nullptr;
    }
    void line(const QString& l) { _fx->engine().handleIncomingLine(l); }

private slots:
    // What each own prefix is offered, as drawn.
    void menuPerGate_data() { themeRows({ "Oscuro", "Claro" }); }
    void menuPerGate()
    {
        QFETCH(QString, theme);
        const auto saved = saverFor(QStringLiteral("channel-settings"), theme);
        joinOrbelnetAsNube();
        line(QStringLiteral(":irc.test 353 Nube = #orbelnet :@Nube Lirio Bruma"));
        line(QStringLiteral(":irc.test 366 Nube #orbelnet :End of /NAMES list."));
        line(QStringLiteral("@msgid=c1 :Lirio!l@h PRIVMSG #orbelnet :¿Alguien para una partida?"));
        ChatScreenState* chat = openChat(theme);
        QVERIFY(chat);

        // The channel named in another letter case is found and shown as
        // named.
        QVERIFY(openMenu(QStringLiteral("#Orbelnet")));
        QCOMPARE(visibleTiles(), kTiles);
        QCOMPARE(findItem(QStringLiteral("channelSettingsChannel"))->property("text").toString(),
                 QStringLiteral("#Orbelnet"));
        QVERIFY(_saver->settle());
        saved(QStringLiteral("operator"));
        QVERIFY(closeMenu());

        // This time from the user panel's gear, for the channel on screen.
        line(QStringLiteral(":Lirio!l@h MODE #orbelnet -o+v Nube Nube"));
        QQuickItem* gear = findItem(QStringLiteral("channelSettingsButton"));
        QVERIFY(gear);
        QVERIFY(QMetaObject::invokeMethod(gear, "clicked"));
        QTRY_VERIFY(_saver->find(QStringLiteral("channelSettingsSheet"))->property("opened").toBool());
        QCOMPARE(menuState()->channel(), QStringLiteral("#orbelnet"));
        QCOMPARE(visibleTiles(), (QStringList { "channelSettingsTopic", "channelSettingsClearHistory", "channelSettingsGift" }));
        QVERIFY(_saver->settle());
        saved(QStringLiteral("voice"));
        QVERIFY(closeMenu());

        line(QStringLiteral(":Lirio!l@h MODE #orbelnet -v Nube"));
        QVERIFY(openMenu(QStringLiteral("#orbelnet")));
        QCOMPARE(visibleTiles(), (QStringList { "channelSettingsClearHistory", "channelSettingsGift" }));
        QVERIFY(_saver->settle());
        saved(QStringLiteral("member"));

        // The gift tile: the sheet goes, and the gift picker for the whole
        // channel takes the place of the emoji picker.
        chat->setShowEmojiPicker(true);
        chat->setGiftTargetNick(QStringLiteral("Lirio"));
        QVERIFY(QMetaObject::invokeMethod(findItem(QStringLiteral("channelSettingsGift")), "clicked"));
        QTRY_VERIFY(!_saver->find(QStringLiteral("channelSettingsSheet"))->property("visible").toBool());
        QVERIFY(chat->showGiftPicker());
        QVERIFY(!chat->showEmojiPicker());
        QVERIFY(!chat->showGifPicker());
        QCOMPARE(chat->giftTargetNick(), QString());
        _fx->scope->read(connectionStatusProvider).set(false);
    }

    // The mode dialog: opened from the sheet once it has gone; empty, then
    // typed; "Aplicar" that could write nothing keeps it open with the text
    // and says why. The topic tile opens the topic dialog the same way.
    void modeDialog_data() { themeRows({ "Oscuro", "Claro" }); }
    void modeDialog()
    {
        QFETCH(QString, theme);
        const auto saved = saverFor(QStringLiteral("channel-mode-dialog"), theme);
        joinOrbelnetAsNube();
        line(QStringLiteral(":irc.test 353 Nube = #orbelnet :@Nube Lirio Bruma"));
        line(QStringLiteral(":irc.test 366 Nube #orbelnet :End of /NAMES list."));
        QVERIFY(openChat(theme));

        QVERIFY(openMenu(QStringLiteral("#orbelnet")));
        QVERIFY(QMetaObject::invokeMethod(findItem(QStringLiteral("channelSettingsModes")), "clicked"));
        QTRY_VERIFY(opened(*_saver, QStringLiteral("channelModeDialog")));
        QVERIFY(!_saver->find(QStringLiteral("channelSettingsSheet"))->property("visible").toBool());
        QCOMPARE(findItem(QStringLiteral("channelModeChannel"))->property("text").toString(),
                 QStringLiteral("Canal: #orbelnet"));
        QVERIFY(_saver->settle());
        saved(QStringLiteral("empty"));

        QObject* field = findItem(QStringLiteral("channelModeField"));
        QVERIFY(field);
        field->setProperty("text", QStringLiteral("+n +t"));
        QVERIFY(_saver->settle());
        saved(QStringLiteral("typed"));

        // No server behind the pictures: nothing is written.
        QVERIFY(QMetaObject::invokeMethod(findItem(QStringLiteral("channelModeApply")), "clicked"));
        QCOMPARE(menuState()->modeError(), kNotSentText);
        QVERIFY(opened(*_saver, QStringLiteral("channelModeDialog")));
        QCOMPARE(field->property("text").toString(), QStringLiteral("+n +t"));
        QVERIFY(_saver->settle());
        saved(QStringLiteral("not-sent"));

        // Cancelar, then the topic tile: the topic dialog of the channel.
        QVERIFY(QMetaObject::invokeMethod(findItem(QStringLiteral("channelModeCancel")), "clicked"));
        QTRY_VERIFY(!_saver->find(QStringLiteral("channelModeDialog"))->property("visible").toBool());
        QVERIFY(openMenu(QStringLiteral("#orbelnet")));
        QVERIFY(QMetaObject::invokeMethod(findItem(QStringLiteral("channelSettingsTopic")), "clicked"));
        QTRY_VERIFY(opened(*_saver, QStringLiteral("channelReasonDialog")));
        // A new opening starts with an empty field and no error.
        QObject* reason = _saver->find(QStringLiteral("channelReasonDialog"));
        QMetaObject::invokeMethod(reason, "close");
        QVERIFY(openMenu(QStringLiteral("#orbelnet")));
        QVERIFY(QMetaObject::invokeMethod(findItem(QStringLiteral("channelSettingsModes")), "clicked"));
        QTRY_VERIFY(opened(*_saver, QStringLiteral("channelModeDialog")));
        QCOMPARE(findItem(QStringLiteral("channelModeField"))->property("text").toString(), QString());
        QCOMPARE(menuState()->modeError(), QString());
        _fx->scope->read(connectionStatusProvider).set(false);
    }
};

WL_SHOTS_MAIN(TstChannelSettingsScreens)
#include "tst_channel_settings_screens.moc"
