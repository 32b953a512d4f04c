#pragma once

#include "app_export.h"
#include "providers/theme_provider.h"
#include "services/local_services.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>

class ProviderScope;
class QQmlEngine;

// The application root. The window's root item creates it, so it is built
// by the QML engine as soon as the module's main file loads; the host never
// calls into the library. The first one built starts the process: the root
// state scope with the process's preference store, keyring, clock and
// history files, and the one IRC engine. The scope lives until the
// application object ends; further roots (another engine, a reload) share it.
class APP_EXPORT AppRoot : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString themeParam READ themeParam CONSTANT)

public:
    // Limit of the on-disk cache behind network images.
    static constexpr qint64 kImageCacheBytes = CacheService::kMaxBytes;

    explicit AppRoot(QObject* parent = nullptr);
    ~AppRoot() override;

    // The edition word this build carries (WYRMLIGHT_THEME).
    QString themeParam() const { return ThemeNotifier::buildThemeParam(); }

    // Starts the process once (safe to call again); returns the root scope.
    static ProviderScope& startProcess();
    // Error policy and image cache of one QML engine, applied once per engine.
    static void prepareEngine(QQmlEngine& engine);

    void classBegin() override { }
    void componentComplete() override;
};
