// The profile page as a person sees it, in a real X window, driven by
// clicks: the spinner while the answer is awaited, the failure view after
// 2 s, another user's profile (a robot that owns channels, staff and away),
// the mute switch, the virtual-host help, the settings sheet, "Mensaje
// Privado" and the back button, and the own profile; in a dark and a brand
// theme. And a nick in thousands of channels.

#include "../../qml/shot_case.h"
#include "screens/profiles/profile_settings_state.h"
#include "screens/profiles/user_profile_state.h"
#include "test_main.h"

#include <QElapsedTimer>
#include <QQuickView>

// Each test loads a QML stage into the view held by _saver, pushes a profile page onto its stack
// and compares what the items show with the state behind them. Input reaches the page along two
// ways: mouse clicks and keys go through the window, while server answers are fed straight into
// the engine or a provider of _fx. What the client sends is checked on a scripted server, over a
// connection opened before the first page. Timeouts hang on the test clock, so they pass only when
// a test advances it. The stage has to be loaded before openProfile, which finds the stack by its
// object name.
class TstUserProfileScreens : public ShotCase {
    Q_OBJECT

private:
    QUrl stage() const
    {
        // The environment variable names the source root and wins when set; otherwise the QML file
        // is looked for beside this source file. A relative __FILE__ is resolved against the
        // working directory, so such a build needs the variable when it runs from elsewhere.
        QString dir = qEnvironmentVariable("WYRMLIGHT_SOURCE_DIR");
        dir = dir.isEmpty() ? QFileInfo(QStringLiteral(__FILE__)).absolutePath()
                            : dir + QStringLiteral("/tests/screens/profiles");
        return QUrl::fromLocalFile(QDir(dir).filePath(QStringLiteral("UserProfileShotsStage.qml")));
    }

    // Looked up by name at each call, so a stack from an earlier load is never kept. Callers check
    // for null.
    QObject* stack() const { return _saver->find(QStringLiteral("profileStack")); }

    // Pushes the page of `nick`; its state once it stopped sliding in and
    // drew its first frame.
    UserProfileState* openProfile(const QString& nick)
    {
        QObject* s = stack();
        if (!s)
            return nullptr;
        // Read before the push, because the wait below is relative: from depth 1 it expects 2.
        const int depth = s->property("depth").toInt();
        if (!QMetaObject::invokeMethod(_saver->view()->rootObject(), "openProfile", Q_ARG(QVariant, nick)))
            return nullptr;
        // The depth already changes when the slide begins, so busy is checked too; a click on a
        // page still moving could miss its target.
        if (!QTest::qWaitFor([&] { return s->property("depth").toInt() == depth + 1 && !s->property("busy").toBool(); }))
            return nullptr;
        QObject* page = s->property("currentItem").value<QObject*>();
        // Null when there is no current page or its controller is of another type; both end in the
        // null return below.
        auto* state = page ? qobject_cast<UserProfileState*>(page->property("controller").value<QObject*>()) : nullptr;
        // Callers advance the clock or feed an answer right after this returns. The request must
        // be under way by then, or a timeout that starts later would not have run out.
        if (!state || !QTest::qWaitFor([&] { return state->_whoisRequested(); }))
            return nullptr;
        return state;
    }

    // Hands raw server lines to the engine in the given order, without the socket, so they have
    // been handed over when this returns. The literals are decoded as UTF-8 because some carry
    // accents.
    void lines(std::initializer_list<const char*> all)
    {
        for (const char* line : all)
            _fx->engine().handleIncomingLine(QString::fromUtf8(line));
    }

    QString textOf(const QString& name) const
    {
        const QObject* o = _saver->find(name);
        // The marker makes a failed comparison tell an absent item from one with an empty text.
        return o ? o->property("text").toString() : QStringLiteral("(missing)");
    }

    // Scrolls the profile so that the item of that objectName is on screen.
    bool scrollTo(const QString& name)
    {
        QQuickItem* body = item(QStringLiteral("userProfileBody"));
        QQuickItem* target = item(name);
        if (!body || !target)
            return false;
        auto* content = body->property("contentItem").value<QQuickItem*>();
        // Measured against the content item, which moves along with the scrolling, so the result
        // does not depend on the current position.
        const qreal y = target->mapToItem(content, QPointF(0, 0)).y();
        // Never below 0: content shorter than the view would otherwise give std::clamp an upper
        // bound under its lower one, which is undefined.
        const qreal most = std::max<qreal>(0, body->property("contentHeight").toReal() - body->height());
        // Leaves 80 pixels above the target where it can. With content 2000 high in a view of
        // 1400, most is 600: a target at 500 scrolls to 420, one at 1900 stops at 600, one at 30
        // stays at 0.
        body->setProperty("contentY", std::clamp<qreal>(y - 80, 0, most));
        return _saver->settle();
    }

    // Depth 1 means only the stage's bottom page is left. Asking for busy as well keeps a pop that
    // is still sliding from counting as done.
    bool stackSettled(int depth) const
    {
        QObject* s = stack();
        return s && s->property("depth").toInt() == depth && !s->property("busy").toBool();
    }

private slots:
    // One row per theme, so the whole walk below runs twice, each time with its own server.
    void profilePage_data() { themeRows({ "Oscuro", "Gloamtide" }); }
    void profilePage()
    {
        QFETCH(QString, theme);
        const auto saved = saverFor(QStringLiteral("user-profile"), theme);
        ScreenshotSaver& s = *_saver;
        QuietNickStyle quiet(_fx->scope->read(notificationSettingsProvider));
        ScriptedIrcServer server;
        QVERIFY(server.listen());
        QVERIFY(connectNube(server));
        lines({ ":irc.test 001 Nube :Bienvenido" });
        _fx->scope->read(currentNicknameProvider).set(QStringLiteral("Nube"));
        _fx->scope->read(messageFormatPreferencesProvider).setShowIdle(true);
        // RadioBeto owns two of the channels Nube is in.
        lines({ ":Nube!n@nube.example JOIN #orbelnet", ":irc.test 353 Nube = #orbelnet :Nube ~RadioBeto",
                ":irc.test 366 Nube #orbelnet :End of /NAMES list.", ":Nube!n@nube.example JOIN #ayuda",
                ":irc.test 353 Nube = #ayuda :Nube &RadioBeto", ":irc.test 366 Nube #ayuda :End of /NAMES list.",
                ":Nube!n@nube.example JOIN #juegos", ":irc.test 353 Nube = #juegos :Nube @RadioBeto",
                ":irc.test 366 Nube #juegos :End of /NAMES list." });
        // Set before the stage loads, so that the first frame is already drawn in this theme.
        QVERIFY(ScreenshotSaver::setTheme(*_fx->scope, theme));
        QVERIFY(s.load(QSize(760, 1400), stage()));

        // Waiting: the spinner, and the WHOIS went out.
        UserProfileState* profile = openProfile(QStringLiteral("RadioBeto"));
        QVERIFY(profile);
        QVERIFY(server.waitForLine(QRegularExpression(QStringLiteral("^WHOIS RadioBeto"))));
        // Nothing has answered and the test clock has not moved, so the spinner stays however long
        // the checks and the shot take.
        QVERIFY(shown(QStringLiteral("userProfileLoading")));
        QVERIFY(!shown(QStringLiteral("userProfileFailure")));
        QCOMPARE(textOf(QStringLiteral("userProfileTitle")), QStringLiteral("Perfil de RadioBeto"));
        QVERIFY(s.settle());
        saved(QStringLiteral("loading"));

        // No answer in 2 s: the failure view.
        _fx->clock.advance(UserProfileState::kWhoisTimeoutMs);
        QTRY_VERIFY(shown(QStringLiteral("userProfileFailure")));
        QVERIFY(!shown(QStringLiteral("userProfileLoading")));
        QVERIFY(s.settle());
        saved(QStringLiteral("failure"));

        // "Reintentar" asks again; the answer then shows the profile.
        QVERIFY(click(QStringLiteral("userProfileRetry")));
        QTRY_VERIFY(shown(QStringLiteral("userProfileLoading")));
        // Two in total: one from opening the page, one from the retry. The pattern has no end
        // anchor, so anything sent after the nick still matches.
        QTRY_COMPARE(server.texts().filter(QRegularExpression(QStringLiteral("^WHOIS RadioBeto"))).size(), 2);
        // A whole answer, closed by 318. The 313 line makes the nick staff, 301 carries the away
        // text and 319 the channels with their prefixes.
        lines({ ":irc.test 311 Nube RadioBeto radio radio.orbelnet.net * :La radio de Orbelnet",
                ":irc.test 312 Nube RadioBeto irc.orbelnet.net :Servidor principal de Orbelnet",
                ":irc.test 313 Nube RadioBeto :is a Network Administrator",
                ":irc.test 671 Nube RadioBeto :is using a secure connection",
                ":irc.test 317 Nube RadioBeto 3725 1699990000 :seconds idle, signon time",
                ":irc.test 319 Nube RadioBeto :~#orbelnet &#ayuda @#juegos +#musica #charla #amigos #noche",
                ":irc.test 301 Nube RadioBeto :Pinchando música, vuelvo enseguida",
                ":irc.test 318 Nube RadioBeto :End of /WHOIS list." });
        QTRY_VERIFY(shown(QStringLiteral("userProfileBody")));
        QVERIFY(!shown(QStringLiteral("userProfileLoading")));
        QVERIFY(shown(QStringLiteral("userProfileRobotBadge")));
        QVERIFY(shown(QStringLiteral("userProfileOwnerBadge")));
        // Of the prefixes fed above, ~ on #orbelnet and & on #ayuda count as owner; the @ on
        // #juegos does not, hence 2 and not 3.
        QCOMPARE(textOf(QStringLiteral("userProfileOwnerTitle")), QStringLiteral("Dueño de 2 canales"));
        QVERIFY(shown(QStringLiteral("userProfileStaffBadge")));
        QVERIFY(shown(QStringLiteral("userProfileAwayTag")));
        QVERIFY(shown(QStringLiteral("userProfileStatusSection")));
        QVERIFY(shown(QStringLiteral("userProfileChannelsSection")));
        QVERIFY(shown(QStringLiteral("userProfileVirtualHost")));
        QVERIFY(s.settle());
        saved(QStringLiteral("other"));

        // The mute switch stores the nick, lower-cased.
        QVERIFY(scrollTo(QStringLiteral("userProfileMuteSwitch")));
        QVERIFY(click(QStringLiteral("userProfileMuteSwitch")));
        QTRY_VERIFY(profile->muted());
        QVERIFY(_fx->scope->read(notificationSettingsProvider).state().mutedUsers.contains(QStringLiteral("radiobeto")));

        // The virtual-host help: HostServ at once, the snack bar, the robot
        // half a second later.
        QVERIFY(scrollTo(QStringLiteral("userProfileVirtualHost")));
        QVERIFY(s.settle());
        saved(QStringLiteral("other-lower"));
        QVERIFY(click(QStringLiteral("userProfileVirtualHost")));
        QVERIFY(server.waitForLine(QRegularExpression(QStringLiteral("^PRIVMSG HostServ :HELP$"))));
        QTRY_COMPARE(textOf(QStringLiteral("userProfileSnack")), UserProfileState::vhostHelpText());
        // The second message waits on the test clock; without this step the wait below would run
        // out.
        _fx->clock.advance(UserProfileState::kSecondHelpDelayMs);
        QVERIFY(server.waitForLine(QRegularExpression(QStringLiteral("^PRIVMSG ") + deployment().vhostBotNick()
                                                      + QStringLiteral(" :HELP$"))));

        // The settings sheet: "Sonidos" off at a click, and it stays so when
        // the sheet opens again.
        QVERIFY(click(QStringLiteral("userProfileSettingsButton")));
        QTRY_VERIFY(opened(s, QStringLiteral("profileSettingsSheet")));
        QTRY_VERIFY(shown(QStringLiteral("profileSettingsSwitch_2")));
        QVERIFY(s.settle());
        saved(QStringLiteral("settings-sheet"));
        QVERIFY(click(QStringLiteral("profileSettingsSwitch_2")));
        QTRY_VERIFY(!_fx->scope->read(notificationSettingsProvider).state().soundsEnabled);
        // The stored setting was checked above; this checks that the switch itself follows it.
        QVERIFY(!s.find(QStringLiteral("profileSettingsSwitch_2"))->property("checked").toBool());
        QVERIFY(click(QStringLiteral("profileSettingsClose")));
        // The sheet has to be gone before the button is clicked again, so that the next opening is
        // a real one.
        QTRY_VERIFY(!s.find(QStringLiteral("profileSettingsSheet"))->property("visible").toBool());
        QVERIFY(click(QStringLiteral("userProfileSettingsButton")));
        QTRY_VERIFY(opened(s, QStringLiteral("profileSettingsSheet")));
        QVERIFY(!s.find(QStringLiteral("profileSettingsSwitch_2"))->property("checked").toBool());
        QVERIFY(s.find(QStringLiteral("profileSettingsSwitch_4"))->property("checked").toBool() == false);
        QVERIFY(click(QStringLiteral("profileSettingsClose")));
        QTRY_VERIFY(!s.find(QStringLiteral("profileSettingsSheet"))->property("visible").toBool());

        // "Mensaje Privado": the page leaves with the nick.
        QObject* root = s.view()->rootObject();
        QVERIFY(scrollTo(QStringLiteral("userProfilePrivateMessage")));
        QVERIFY(click(QStringLiteral("userProfilePrivateMessage")));
        // The page has left the stack and may be destroyed, so `profile` must not be used from
        // here on.
        QTRY_VERIFY(stackSettled(1));
        QCOMPARE(root->property("privateNick").toString(), QStringLiteral("RadioBeto"));
        QCOMPARE(root->property("privateRequests").toInt(), 1);

        // The own profile: whatever the own-profile sections show, from an
        // answer already held.
        _fx->engine().noteWhoisAsked(QStringLiteral("WHOIS Nube"));
        // Fed before the page opens, so the body shows without moving the clock. It has no 301
        // line, so the nick is not away.
        lines({ ":irc.test 311 Nube Nube n nube.example * :Nube de Orbelnet",
                ":irc.test 312 Nube Nube irc.orbelnet.net :Servidor principal de Orbelnet",
                ":irc.test 319 Nube Nube :#orbelnet #ayuda #juegos", ":irc.test 318 Nube Nube :End of /WHOIS list." });
        UserProfileState* own = openProfile(QStringLiteral("Nube"));
        QVERIFY(own);
        QTRY_VERIFY(shown(QStringLiteral("userProfileBody")));
        QVERIFY(!shown(QStringLiteral("userProfileRobotBadge")));
        QVERIFY(!shown(QStringLiteral("userProfileStatusSection")));
        QVERIFY(s.settle());
        saved(QStringLiteral("own"));

        // The back button leaves with no result.
        QVERIFY(click(QStringLiteral("userProfileBackButton")));
        QTRY_VERIFY(stackSettled(1));
        // Still the 1 from the private message before; a back button that asked for a chat would
        // make it 2.
        QCOMPARE(root->property("privateRequests").toInt(), 1);
    }

    // Escape leaves with no result.
    void escapeLeaves()
    {
        QVERIFY(_saver->load(QSize(480, 640), stage()));
        QVERIFY(openProfile(QStringLiteral("Zoe")));
        QQuickItem* page = item(QStringLiteral("userProfileScreen"));
        QVERIFY(page);
        // Key events go to the item with active focus, so Escape would not reach the page without
        // this.
        page->forceActiveFocus();
        QTRY_VERIFY(page->hasActiveFocus());
        QTest::keyClick(_saver->view(), Qt::Key_Escape);
        QTRY_VERIFY(stackSettled(1));
        // The stage was loaded anew for this test, so the count starts at 0 here.
        QCOMPARE(_saver->view()->rootObject()->property("privateRequests").toInt(), 0);
    }

    // A nick in thousands of channels: the page shows them all without
    // stalling.
    void thousandsOfChannels()
    {
        QVERIFY(_saver->load(QSize(760, 1000), stage()));
        QStringList many;
        for (int i = 0; i < 3000; ++i)
            many << QStringLiteral("#canal%1").arg(i);
        // Opened before the timer starts: the time covers only the answer's arrival and the
        // drawing of its channels.
        UserProfileState* profile = openProfile(QStringLiteral("Eva"));
        QVERIFY(profile);
        QElapsedTimer timer;
        timer.start();
        // Given to the provider as a finished object, skipping the line parser, so the time
        // measured is that of the page and not of reading replies.
        _fx->scope->read(whoisProvider)._onWhoisReceived(WhoisInfo(QStringLiteral("Eva"), { .channels = many }));
        QTRY_VERIFY(shown(QStringLiteral("userProfileChannelsSection")));
        QVERIFY(_saver->settle());
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        qInfo("3000 channel tags shown in %lld ms", timer.elapsed());
    }
};

// The moc output is included after this because a Q_OBJECT class declared in a .cpp file needs it
// in the same file.
WL_SHOTS_MAIN(TstUserProfileScreens)
#include "tst_user_profile_screens.moc"
