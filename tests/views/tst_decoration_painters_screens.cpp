// Screenshots of the decoration painters drawn by the real QML in a window:
// the ASCII banner behind a chat area and on its own, the clock face and the
// ripple at several moments, in "Oscuro" and "Claro". Saved into the build
// tree's artifacts folder to be looked at.

#include "../providers/scope_fixture.h"
#include "qml_test_engine.h"
#include "screenshot_saver.h"
#include "test_main.h"
#include "views/decoration_painters.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTest>

#include <memory>

namespace {

const QSize kSize(1100, 640);

QUrl stageUrl()
{
    QString dir = qEnvironmentVariable("WYRMLIGHT_SOURCE_DIR");
    dir = dir.isEmpty() ? QFileInfo(QStringLiteral(__FILE__)).absolutePath() : dir + QStringLiteral("/tests/views");
    return QUrl::fromLocalFile(QDir(dir).filePath(QStringLiteral("DecorationPaintersStage.qml")));
}

} // namespace

class TstDecorationPaintersScreens : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        _fx = std::make_unique<ScopeFixture>();
        ProviderScope::setRoot(_fx->scope.get());
        _saver = std::make_unique<ScreenshotSaver>();
    }
    void cleanup()
    {
        _saver.reset();
        ProviderScope::setRoot(nullptr);
        _fx.reset();
        QVERIFY(qml_warnings::checkpoint());
    }

    void painters_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("Oscuro") << QStringLiteral("Oscuro");
        QTest::newRow("Claro") << QStringLiteral("Claro");
    }
    void painters()
    {
        QFETCH(QString, theme);
        QVERIFY(ScreenshotSaver::setTheme(*_fx->scope, theme));
        QQuickView* view = _saver->load(kSize, stageUrl());
        QVERIFY(view);
        QObject* stage = view->rootObject();
        // The themed layer of the chat area draws the banner for any theme
        // but the two brand ones.
        const QObject* banner = _saver->find(QStringLiteral("asciiBackground"));
        QVERIFY(qobject_cast<const AsciiBackgroundPainter*>(banner));
        QVERIFY(banner->property("visible").toBool());

        for (const QString& scene : { QStringLiteral("ascii"), QStringLiteral("clock"), QStringLiteral("ripple") }) {
            stage->setProperty("scene", scene);
            QVERIFY(_saver->settle());
            const QString path = _saver->save(QStringLiteral("decoration-painters"), scene, theme);
            QVERIFY(!path.isEmpty() && QFileInfo::exists(path));
        }

        // A brand theme's kind hides the banner.
        QObject* themed = _saver->find(QStringLiteral("stageThemedBackground"));
        QVERIFY(themed);
        themed->setProperty("kind", QStringLiteral("corvane"));
        QVERIFY(!banner->property("visible").toBool());
    }

private:
    std::unique_ptr<ScopeFixture> _fx;
    std::unique_ptr<ScreenshotSaver> _saver;
};

WL_TEST_ENTRY(argc, argv)
{
    ScreenshotSaver::prepareApplication();
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QGuiApplication app(argc, argv);
    TstDecorationPaintersScreens test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_decoration_painters_screens.moc"
