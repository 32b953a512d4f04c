// Screenshots of the IRC-operator views as a person sees them, rendered from
// the real QML into the build tree's artifacts folder: "Menú IRCop" for an
// operator and, with its warning banner, for a staff member who is not one;
// the OPER dialog plain and for an operator; the refusal a nick off the
// staff list gets. In "Oscuro" and "Claro".

#include "../../chat/chat_area_fixture.h"
#include "providers/ircop_gate.h"
#include "screens/operator/operator_layer_state.h"
#include "screenshot_saver.h"
#include "test_main.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTest>

#include <memory>

namespace {

const QSize kSize(460, 760);

QUrl stageUrl()
{
    QString dir = qEnvironmentVariable("WYRMLIGHT_SOURCE_DIR");
    dir = dir.isEmpty() ? QFileInfo(QStringLiteral(__FILE__)).absolutePath()
                        : dir + QStringLiteral("/tests/screens/operator/menu");
    return QUrl::fromLocalFile(QDir(dir).filePath(QStringLiteral("IRCOpMenuStage.qml")));
}

} // namespace

class TstIRCOpMenuScreens : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        _fx = std::make_unique<ChatAreaFixture>();
        QVERIFY(_fx->connect());
        ProviderScope::setRoot(_fx->scope.get());
        _saver = std::make_unique<ScreenshotSaver>();
    }
    void cleanup()
    {
        IrcopGate::setStaffTest({});
        _saver.reset();
        ProviderScope::setRoot(nullptr);
        _fx.reset();
    }

    void views_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("Oscuro") << QStringLiteral("Oscuro");
        QTest::newRow("Claro") << QStringLiteral("Claro");
    }
    void views()
    {
        QFETCH(QString, theme);
        bool staff = false;
        IrcopGate::setStaffTest([&staff](const std::optional<QString>&) { return staff; });
        QVERIFY(ScreenshotSaver::setTheme(*_fx->scope, theme));
        QQuickView* view = _saver->load(kSize, stageUrl());
        QVERIFY(view);
        QObject* stage = view->rootObject();
        auto* layer = qobject_cast<OperatorLayerState*>(
            _saver->find(QStringLiteral("operatorLayer"))->property("state").value<QObject*>());
        QVERIFY(layer);

        const auto opened = [&](const QString& objectName) {
            return QTest::qWaitFor([&] {
                const QObject* popup = _saver->find(objectName);
                return popup && popup->property("opened").toBool();
            });
        };
        const auto closed = [&](const QString& objectName) {
            return QTest::qWaitFor([&] {
                const QObject* popup = _saver->find(objectName);
                return popup && !popup->property("visible").toBool();
            });
        };
        const auto close = [&](const QString& objectName) {
            QMetaObject::invokeMethod(_saver->find(objectName), "close");
            return closed(objectName);
        };
        const auto saved = [&](const QString& screen, const QString& state) {
            QVERIFY(_saver->settle());
            const QString path = _saver->save(screen, state, theme);
            QVERIFY(!path.isEmpty() && QFileInfo::exists(path));
        };
        const auto visible = [&](const QString& objectName) {
            const QObject* item = _saver->find(objectName);
            return item && item->property("visible").toBool();
        };

        // A staff member who is not an operator: the menu with its banner.
        staff = true;
        QVERIFY(layer->openIRCOpMenu());
        QVERIFY(opened(QStringLiteral("ircOpMenu")));
        QVERIFY(visible(QStringLiteral("ircOpMenuBanner")));
        QCOMPARE(_saver->find(QStringLiteral("ircOpMenuSubtitle"))->property("text").toString(),
                 QStringLiteral("Comandos de operador IRC (requiere autenticación)"));
        saved(QStringLiteral("ircop-menu"), QStringLiteral("not-operator"));
        QVERIFY(close(QStringLiteral("ircOpMenu")));

        // The plain OPER dialog, with the own nick.
        QVERIFY(layer->openOperDialog());
        QVERIFY(opened(QStringLiteral("operDialog")));
        QVERIFY(!visible(QStringLiteral("operAlreadyBanner")));
        QCOMPARE(_saver->find(QStringLiteral("operNameField"))->property("text").toString(), QStringLiteral("ana"));
        saved(QStringLiteral("oper-dialog"), QStringLiteral("plain"));
        // A blank password: the dialog stays, the snack bar says why.
        _saver->find(QStringLiteral("operPasswordField"))->setProperty("text", QStringLiteral("   "));
        QMetaObject::invokeMethod(_saver->find(QStringLiteral("operDialogAuthenticate")), "clicked");
        QCOMPARE(stage->property("lastSnack").toString(),
                 QStringLiteral("Por favor ingresa un nick y contraseña válidos"));
        QVERIFY(_saver->find(QStringLiteral("operDialog"))->property("visible").toBool());
        QVERIFY(close(QStringLiteral("operDialog")));
        QVERIFY(close(QStringLiteral("stageSnack")));

        // The server makes us an operator: the full menu, no banner.
        _fx->line(QStringLiteral(":irc.test 381 ana :You are now an IRC operator"));
        QVERIFY(layer->openIRCOpMenu());
        QVERIFY(opened(QStringLiteral("ircOpMenu")));
        QVERIFY(!visible(QStringLiteral("ircOpMenuBanner")));
        QCOMPARE(_saver->find(QStringLiteral("ircOpMenuSubtitle"))->property("text").toString(),
                 QStringLiteral("Comandos de operador IRC (UnrealIRCd)"));
        saved(QStringLiteral("ircop-menu"), QStringLiteral("operator"));
        // Further down the list.
        QMetaObject::invokeMethod(_saver->find(QStringLiteral("ircOpMenuTiles")), "positionViewAtEnd");
        saved(QStringLiteral("ircop-menu"), QStringLiteral("operator-end"));
        QVERIFY(close(QStringLiteral("ircOpMenu")));

        // The OPER dialog of an operator: the green banner.
        QVERIFY(layer->openOperDialog());
        QVERIFY(opened(QStringLiteral("operDialog")));
        QVERIFY(visible(QStringLiteral("operAlreadyBanner")));
        _saver->find(QStringLiteral("operPasswordField"))->setProperty("text", QStringLiteral("s3cret"));
        saved(QStringLiteral("oper-dialog"), QStringLiteral("already-operator"));
        QVERIFY(close(QStringLiteral("operDialog")));
        // Closing forgets the password.
        QCOMPARE(_saver->find(QStringLiteral("operPasswordField"))->property("text").toString(), QString());

        // Off the staff list: only the refusal, operator or not.
        staff = false;
        QVERIFY(layer->openIRCOpMenu());
        QVERIFY(opened(QStringLiteral("stageSnack")));
        QCOMPARE(stage->property("lastSnack").toString(), IrcopGate::kDenyIrcopText);
        QVERIFY(!visible(QStringLiteral("ircOpMenu")));
        saved(QStringLiteral("ircop-denied"), QStringLiteral("snackbar"));
    }

private:
    std::unique_ptr<ChatAreaFixture> _fx;
    std::unique_ptr<ScreenshotSaver> _saver;
};

WL_TEST_ENTRY(argc, argv)
{
    ScreenshotSaver::prepareApplication();
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QGuiApplication app(argc, argv);
    TstIRCOpMenuScreens test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ircop_menu_screens.moc"
