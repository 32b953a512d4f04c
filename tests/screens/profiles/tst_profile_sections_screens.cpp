// The own-profile sections as a person sees them, in a real X window,
// driven by clicks and keys, in a dark and a brand theme: the read-only
// states (nick, radio off, empty profile, not away); then edit mode with a
// refused nick, the radio playing, a gender chosen and the user away; the
// away dialog refusing an empty text; the remove-avatar confirmation; and
// what saving the profile, removing the avatar and sharing the song do.

#include "../../qml/shot_case.h"
#include "fake_network_web_api.h"
#include "models/radio_names.h"
#include "providers/avatar_removal.h"
#include "providers/personal_profile_store.h"
#include "providers/radio_provider.h"
#include "screens/profiles/sections/profile_away_section_state.h"
#include "screens/profiles/sections/profile_change_nick_state.h"
#include "screens/profiles/sections/profile_personal_section_state.h"
#include "test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickView>

class TstProfileSectionsScreens : public ShotCase {
    Q_OBJECT

private:
    QUrl stage() const
    {
        QString dir = qEnvironmentVariable("WYRMLIGHT_SOURCE_DIR");
        dir = dir.isEmpty() ? QFileInfo(QStringLiteral(__FILE__)).absolutePath()
                            : dir + QStringLiteral("/tests/screens/profiles");
        return QUrl::fromLocalFile(QDir(dir).filePath(QStringLiteral("ProfileSectionsStage.qml")));
    }

    QString textOf(const QString& name) const
    {
        const QObject* o = _saver->find(name);
        return o ? o->property("text").toString() : QStringLiteral("(missing)");
    }

    // Replaces the text of a focused field as typed keys.
    bool typeInto(const QString& name, const QString& text)
    {
        QQuickItem* field = item(name);
        if (!field || !field->isVisible())
            return false;
        field->forceActiveFocus(Qt::MouseFocusReason);
        if (!QTest::qWaitFor([field] { return field->hasActiveFocus(); }, 2000))
            return false;
        QMetaObject::invokeMethod(field, "selectAll");
        // One press and release per character, carrying it as the text.
        for (const QChar ch : text) {
            const char16_t u = ch.toUpper().unicode();
            const Qt::Key key = u < 0x80 ? Qt::Key(u) : Qt::Key_unknown;
            QTest::sendKeyEvent(QTest::Click, _saver->view(), key, QString(ch), Qt::NoModifier);
        }
        return field->property("text").toString() == text;
    }

private slots:
    void sections_data() { themeRows({ "Oscuro", "Gloamtide" }); }
    void sections()
    {
        QFETCH(QString, theme);
        const auto saved = saverFor(QStringLiteral("profile-sections"), theme);
        ScreenshotSaver& s = *_saver;
        ScriptedIrcServer server;
        QVERIFY(server.listen());
        QVERIFY(connectNube(server));
        IRCService& engine = _fx->engine();
        ProviderScope& scope = *_fx->scope;
        // The chat screen passes the engine's away reports on.
        engine.addAwayStatusListener([&scope](bool away, const std::optional<QString>& message) {
            if (away)
                scope.read(userAwayStatusProvider).setAway(message);
            else
                scope.read(userAwayStatusProvider).setBack();
        });
        joinOrbelnetAsNube();
        engine.setDefaultAwayMessage(QStringLiteral("Vuelvo enseguida"));
        QuietNickStyle quiet(scope.read(notificationSettingsProvider));
        RadioNotifier& radio = scope.read(radioProvider);
        _fx->clock.fireDue();
        QVERIFY(ScreenshotSaver::setTheme(scope, theme));
        QVERIFY(s.load(QSize(1180, 960), stage()));

        // Read-only: the nick, the radio off, an empty profile, not away.
        QTRY_VERIFY(shown(QStringLiteral("profileNickReadRow")));
        QCOMPARE(textOf(QStringLiteral("profileCurrentNick")), QStringLiteral("Nube"));
        QVERIFY(shown(QStringLiteral("profileRadioOffCard")));
        QVERIFY(!shown(QStringLiteral("profileRadioShareCard")));
        QVERIFY(!shown(QStringLiteral("profileAwayMessageTile")));
        QVERIFY(shown(QStringLiteral("radioRequestProfileCard")));
        QVERIFY(s.settle());
        saved(QStringLiteral("read"));

        // The request card opens the chat screen's song-request dialog.
        QVERIFY(click(QStringLiteral("radioRequestProfileButton")));
        QTRY_VERIFY(opened(s, QStringLiteral("radioRequestDialog")));
        QTest::keyClick(s.view(), Qt::Key_Escape);
        QTRY_VERIFY(!s.find(QStringLiteral("radioRequestDialog"))->property("visible").toBool());

        // Edit mode with a nick that cannot be one: said, and edit mode stays.
        QVERIFY(click(QStringLiteral("profileNickEdit")));
        QTRY_VERIFY(shown(QStringLiteral("profileNickField")));
        QVERIFY(typeInto(QStringLiteral("profileNickField"), QStringLiteral("Nube Nueva")));
        // The edit row is laid out on the next frame: click where it is then.
        QVERIFY(s.settle());
        QVERIFY(click(QStringLiteral("profileNickSubmit")));
        QTRY_COMPARE(textOf(QStringLiteral("sectionsSnack")), ProfileChangeNickState::kInvalidText);
        QVERIFY(shown(QStringLiteral("profileNickField")));
        QVERIFY(server.texts().filter(QStringLiteral("Nueva")).isEmpty());

        // The radio playing, a gender chosen, typed fields, away with the
        // default text.
        for (const RadioStation& station : radio.state().stations())
            if (station.name() == radio::kNetworkStationName)
                radio.set(radio.state().copyWith(
                    { .activeStation = station.withCurrentSong(QStringLiteral("Rozalén - La puerta violeta")),
                      .isPlaying = true }));
        QTRY_VERIFY(shown(QStringLiteral("profileRadioShareCard")));
        QCOMPARE(textOf(QStringLiteral("profileRadioShareButton")), QStringLiteral("Enviar canción a #orbelnet"));
        QVERIFY(click(QStringLiteral("profileGender_F")));
        QTRY_VERIFY(item(QStringLiteral("profileGender_F"))->property("selected").toBool());
        QVERIFY(typeInto(QStringLiteral("profileAgeField"), QStringLiteral("27")));
        QVERIFY(typeInto(QStringLiteral("profileInterestsField"), QStringLiteral("Música, , Cine")));
        QVERIFY(click(QStringLiteral("profileAwaySwitch")));
        QTRY_VERIFY(shown(QStringLiteral("profileAwayMessageTile")));
        QCOMPARE(textOf(QStringLiteral("profileAwaySubtitle")), QStringLiteral("Mensaje: Vuelvo enseguida"));
        QTRY_VERIFY(item(QStringLiteral("profileAwaySwitch"))->property("checked").toBool());
        // The style slides the switch's handle over (at a fixed speed, not
        // a transition that reduced motion turns off).
        QTest::qWait(300);
        QVERIFY(s.settle());
        saved(QStringLiteral("edit"));

        // The away dialog: prefilled, an empty text refused in red.
        QVERIFY(click(QStringLiteral("profileAwayMessageTile")));
        QTRY_VERIFY(opened(s, QStringLiteral("profileAwayDialog")));
        QCOMPARE(textOf(QStringLiteral("profileAwayDialogField")), QStringLiteral("Vuelvo enseguida"));
        s.find(QStringLiteral("profileAwayDialogField"))->setProperty("text", QStringLiteral("   "));
        QVERIFY(click(QStringLiteral("profileAwayDialogSave")));
        QTRY_VERIFY(shown(QStringLiteral("profileAwayDialogMessage")));
        QCOMPARE(textOf(QStringLiteral("profileAwayDialogMessage")), ProfileAwaySectionState::kEmptyText);
        QVERIFY(s.find(QStringLiteral("profileAwayDialog"))->property("visible").toBool());
        QVERIFY(s.settle());
        saved(QStringLiteral("away-dialog"));
        s.find(QStringLiteral("profileAwayDialogField"))->setProperty("text", QStringLiteral("Comiendo\ncon amigos"));
        QVERIFY(click(QStringLiteral("profileAwayDialogSave")));
        QTRY_VERIFY(!s.find(QStringLiteral("profileAwayDialog"))->property("visible").toBool());
        QTRY_COMPARE(textOf(QStringLiteral("profileAwaySubtitle")), QStringLiteral("Mensaje: Comiendo con amigos"));
        QCOMPARE(textOf(QStringLiteral("sectionsSnack")), ProfileAwaySectionState::kUpdatedText);

        // The profile saved: stored, the gender published, confirmed.
        QVERIFY(click(QStringLiteral("profileSaveButton")));
        QTRY_COMPARE(textOf(QStringLiteral("sectionsSnack")), ProfilePersonalSectionState::kSavedText);
        const PersonalProfile expected { QStringLiteral("F"), 27, { "Música", "Cine" } };
        QCOMPARE(scope.read(personalProfileProvider).state(), expected);
        QCOMPARE(scope.read(notificationSettingsProvider).state().gender, QStringLiteral("♀"));
        QTRY_COMPARE(textOf(QStringLiteral("profileInterestsField")), QStringLiteral("Música, Cine"));

        // The remove-avatar confirmation, then its outcome.
        QVERIFY(click(QStringLiteral("profileRemoveAvatar")));
        QTRY_VERIFY(opened(s, QStringLiteral("removeAvatarDialog")));
        QVERIFY(s.settle());
        saved(QStringLiteral("remove-avatar"));
        QVERIFY(click(QStringLiteral("removeAvatarConfirm")));
        QTRY_COMPARE(textOf(QStringLiteral("sectionsSnack")), kAvatarRemovedText);

        // The song shared to the conversation on screen closes the page.
        FakeNetworkWebApi api;
        QVERIFY2(api.isReady(), qPrintable(api.errorString()));
        QVERIFY(click(QStringLiteral("profileRadioShareButton")));
        QVERIFY(api.waitFor(FakeNetworkWebApi::RadioStationsList, 1));
        QTest::qWait(50);
        _fx->clock.advance(500);
        QTRY_COMPARE(s.view()->rootObject()->property("closeCount").toInt(), 1);
        QCOMPARE(textOf(QStringLiteral("sectionsSnack")), QStringLiteral("Canción enviada a #orbelnet"));
        QTRY_COMPARE(server.texts().filter(QStringLiteral("PRIVMSG #orbelnet :")).size(), 1);
    }
};

WL_SHOTS_MAIN(TstProfileSectionsScreens)
#include "tst_profile_sections_screens.moc"
