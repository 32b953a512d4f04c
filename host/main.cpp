// Wyrmlight: opens the main window and lets the QML engine load App's module.
// It holds no application logic and calls no App function.

#include "bench_hooks.h"

#include <QDebug>
#include <QGuiApplication>
#include <QImage>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickView>
#include <QTimer>

extern "C" const char wyrmlightAppModuleUri[];

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Wyrmlight"));
    QGuiApplication::setOrganizationName(QStringLiteral("Orbelnet"));
    QGuiApplication::setQuitOnLastWindowClosed(true);
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    QQuickView view;
    view.setTitle(QStringLiteral("Wyrmlight"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1100, 720);
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    QObject::connect(view.engine(), &QQmlEngine::quit, &app, &QGuiApplication::quit);
    QObject::connect(view.engine(), &QQmlEngine::exit, &app, &QGuiApplication::exit);

    // Before the QML connects its own handlers, so a measured frame is
    // stamped before any work the frame starts.
    installBenchHooks(view);
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/%1/qml/Main.qml").arg(QLatin1String(wyrmlightAppModuleUri))));
    if (view.status() != QQuickView::Ready) {
        for (const QQmlError& e : view.errors())
            qCritical().noquote() << e.toString();
        return 1;
    }
    view.show();

    // Smoke runs: save the first drawn frame and end.
    const QString screenshot = qEnvironmentVariable("WYRMLIGHT_SCREENSHOT");
    if (!screenshot.isEmpty()) {
        QObject::connect(&view, &QQuickWindow::frameSwapped, &app, [&view, screenshot] {
            static bool done = false;
            if (done)
                return;
            done = true;
            QTimer::singleShot(0, &view, [&view, screenshot] {
                const QImage image = view.grabWindow();
                const bool saved = !image.isNull() && image.save(screenshot);
                qInfo().noquote() << "window-title:" << view.title();
                QCoreApplication::exit(saved ? 0 : 2);
            });
        });
    }
    return app.exec();
}
