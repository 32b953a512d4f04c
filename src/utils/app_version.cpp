/*
 * Turns the build's version macros into strings and hands the version to QCoreApplication.
 */
#include "utils/app_version.h"

#include "wl_build_info.h"

#include <QCoreApplication>

QString appVersion() { return QStringLiteral(WL_APP_VERSION); }

QString appBuildNumber() { return QStringLiteral(WL_APP_BUILD_NUMBER); }

QString appVersionWithBuild() { return appVersion() + QLatin1Char('+') + appBuildNumber(); }

void applyAppVersion()
{
    // Only an empty version is filled in, so repeated calls change nothing.
    if (QCoreApplication::applicationVersion().isEmpty())
        QCoreApplication::setApplicationVersion(appVersion());
}
