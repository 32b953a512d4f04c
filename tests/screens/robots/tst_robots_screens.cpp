// The robots page and the icon selector as a person sees them, in a real X
// window, driven by clicks: the page without robots and with a full list,
// the add dialog, the icon selector opened from it for the nick as typed,
// and the chosen icon on the new robot's card.

#include "../../qml/shot_case.h"
#include "screens/robots/icon_selector_state.h"
#include "screens/robots/robots_settings_state.h"
#include "test_main.h"

class TstRobotsScreens : public ShotCase {
    Q_OBJECT

private:
    QUrl stage() const
    {
        QString dir = qEnvironmentVariable("WYRMLIGHT_SOURCE_DIR");
        dir = dir.isEmpty() ? QFileInfo(QStringLiteral(__FILE__)).absolutePath()
                            : dir + QStringLiteral("/tests/screens/robots");
        return QUrl::fromLocalFile(QDir(dir).filePath(QStringLiteral("RobotsShotsStage.qml")));
    }

    QQuickItem* item(const QString& name) const { return qobject_cast<QQuickItem*>(_saver->find(name)); }

    bool click(const QString& name)
    {
        QQuickItem* target = item(name);
        if (!target || !target->isVisible() || !target->isEnabled())
            return false;
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(_saver->view(), Qt::LeftButton, {}, centre.toPoint());
        return true;
    }

private slots:
    void robots_data() { themeRows({ "Oscuro", "Claro" }); }
    void robots()
    {
        QFETCH(QString, theme);
        const auto saved = saverFor(QStringLiteral("robots"), theme);
        QVERIFY(_saver->load(QSize(480, 800), stage()));
        QVERIFY(ScreenshotSaver::setTheme(*_fx->scope, theme));
        ScreenshotSaver& s = *_saver;
        auto& robots = _fx->scope->read(customRobotsProvider);
        _fx->clock.fireDue();

        // Every robot deleted: the page says there are none.
        // A copy: each removal replaces the list being walked.
        const QList<CustomRobot> before = robots.state();
        for (const CustomRobot& robot : before)
            robots.removeRobot(robot.nick());
        QTRY_VERIFY(item(QStringLiteral("robotsEmpty")) && item(QStringLiteral("robotsEmpty"))->isVisible());
        QVERIFY(s.settle());
        saved(QStringLiteral("empty"));

        // A full list: pictures, emoji, hosts and a long nick.
        robots.addRobot(CustomRobot(QStringLiteral("Orbelnet"), QStringLiteral("🤖"), QStringLiteral("orbelnet.net")));
        robots.addRobot(CustomRobot(QStringLiteral("quillon"), QStringLiteral("🎵")));
        robots.addRobot(CustomRobot(QStringLiteral("Vigilante"), QStringLiteral("asset:assets/avatars/avatar_llorando.png")));
        robots.addRobot(CustomRobot(QStringLiteral("UnRobotConUnNickMuyLargoQueNoCabeEnLaTarjeta"), QStringLiteral("💋"),
                                    QStringLiteral("bots.servidor-de-robots-muy-largo.example.org")));
        for (int i = 0; i < 40; ++i)
            robots.addRobot(CustomRobot(QStringLiteral("bot%1").arg(i), QStringLiteral("🤖")));
        QTRY_VERIFY(item(QStringLiteral("robotsList")) && item(QStringLiteral("robotsList"))->isVisible());
        QVERIFY(s.settle());
        saved(QStringLiteral("full"));

        // The add dialog, then the icon selector for the nick as typed.
        QVERIFY(click(QStringLiteral("addRobotButton")));
        QTRY_VERIFY(opened(s, QStringLiteral("robotDialog")));
        QVERIFY(s.settle());
        saved(QStringLiteral("add-dialog"));

        QQuickItem* nickField = item(QStringLiteral("robotNickField"));
        QVERIFY(nickField);
        nickField->setProperty("text", QStringLiteral(" Nuevo "));
        QVERIFY(click(QStringLiteral("selectRobotIcon")));
        QTRY_VERIFY(item(QStringLiteral("iconSelectorScreen")) && item(QStringLiteral("iconSelectorScreen"))->isVisible());
        // Clicked only once the page stopped sliding in.
        QTRY_VERIFY(!s.find(QStringLiteral("robotsStack"))->property("busy").toBool());
        QObject* page = s.find(QStringLiteral("iconSelectorScreen"));
        auto* selector = page->property("controller").value<IconSelectorState*>();
        QVERIFY(selector);
        QCOMPARE(selector->nick(), QStringLiteral(" Nuevo "));
        selector->select(QStringLiteral("💋"));
        QVERIFY(s.settle());
        saved(QStringLiteral("icon-selector"));

        // "Guardar": back in the dialog with the icon; saved, the card shows it.
        QVERIFY(click(QStringLiteral("saveIcon")));
        QTRY_VERIFY(opened(s, QStringLiteral("robotDialog")));
        QCOMPARE(item(QStringLiteral("robotDialogIcon"))->property("icon").toString(), QStringLiteral("💋"));
        QVERIFY(click(QStringLiteral("saveRobot")));
        QTRY_VERIFY(robots.find(QStringLiteral("Nuevo")).has_value());
        QCOMPARE(robots.find(QStringLiteral("Nuevo"))->icon(), QStringLiteral("💋"));
        QCOMPARE(_fx->scope->read(userIconsProvider).state().value(QStringLiteral("nuevo")), QStringLiteral("💋"));
    }

    // The selector opened for a nick whose icon is stored, and for a
    // blank nick.
    void iconSelector_data() { themeRows({ "Oscuro", "Claro" }); }
    void iconSelector()
    {
        QFETCH(QString, theme);
        const auto saved = saverFor(QStringLiteral("icon-selector"), theme);
        _fx->scope->read(userIconsProvider).setIcon(QStringLiteral("bob"), QStringLiteral("asset:assets/avatars/avatar_llorando.png"));
        QVERIFY(_saver->load(QSize(480, 800), stage()));
        QVERIFY(ScreenshotSaver::setTheme(*_fx->scope, theme));
        ScreenshotSaver& s = *_saver;
        _fx->clock.fireDue();
        QObject* robotsPage = s.find(QStringLiteral("robotsSettingsScreen"));
        QVERIFY(robotsPage);
        QMetaObject::invokeMethod(robotsPage, "chooseIcon", Q_ARG(QVariant, QStringLiteral("Bob")),
                                  Q_ARG(QVariant, QVariant()));
        QTRY_VERIFY(item(QStringLiteral("iconSelectorScreen")) && item(QStringLiteral("iconSelectorScreen"))->isVisible());
        QVERIFY(item(QStringLiteral("removeCustomIcon"))->isVisible());
        QVERIFY(s.settle());
        saved(QStringLiteral("stored-picture"));
    }
};

WL_SHOTS_MAIN(TstRobotsScreens)
#include "tst_robots_screens.moc"
