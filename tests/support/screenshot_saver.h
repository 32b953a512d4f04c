#pragma once

// Renders the real QML of the App module in an offscreen window, with the
// real fonts, and saves what a person would see as
// <build dir>/artifacts/<screen>-<state>-<theme>.png.
//
// The QML reads the application's root scope: install a memory-only scope
// with ProviderScope::setRoot() before the first load. Run the test with
// QT_QPA_PLATFORM=offscreen; call ScreenshotSaver::prepareApplication()
// before the QGuiApplication is made.

#include <QSize>
#include <QString>
#include <QUrl>

#include <memory>

class ProviderScope;
class QObject;
class QQuickItem;
class QQuickView;

class ScreenshotSaver {
public:
    ScreenshotSaver();
    ~ScreenshotSaver();

    // Software drawing, so grabbing works without a GPU. Before the
    // application object exists.
    static void prepareApplication();

    // <build dir>/artifacts, created when missing.
    static QString artifactsDir();
    // The PNG's path for a screen, a state and a theme name ("Claro" gives
    // "claro"; blanks become "-").
    static QString artifactPath(const QString& screen, const QString& state, const QString& theme);

    // Makes the theme of that name current in `scope` (the root scope the
    // QML reads). False when the table has no such theme.
    static bool setTheme(ProviderScope& scope, const QString& name);

    // Loads a QML file of the App module (by default the application's root
    // item, Main.qml) into a new window of `size`, shows it and waits until
    // it has drawn its first frames and the edition theme, applied after the
    // first frame, is in place. Replaces any window loaded before. Null when
    // the file did not load.
    QQuickView* load(QSize size, const QUrl& source = mainUrl());
    QQuickView* view() const { return _view.get(); }
    static QUrl mainUrl();

    // The object of that objectName in the window, popups included.
    QObject* find(const QString& objectName) const;

    // Resizes the window and waits for the new layout to be drawn.
    bool resize(QSize size);
    // Waits until the window drew a new frame after the last change.
    bool settle();
    // Draws the window now and saves it; the saved path, or "" on failure.
    QString save(const QString& screen, const QString& state, const QString& theme);

private:
    std::unique_ptr<QQuickView> _view;
};
