#pragma once

#include "app_export.h"

#include <QString>

// The program's version, compiled in from the build: three dotted numbers
// (the project's version) and the build number counted at configure time.

// "1.4.2": what the user and the release check compare.
APP_EXPORT QString appVersion();
// The build number alone ("0" when the build could not count one).
APP_EXPORT QString appBuildNumber();
// "1.4.2+37": the version together with its build, for reports.
APP_EXPORT QString appVersionWithBuild();
// Makes QCoreApplication::applicationVersion() the compiled version unless
// someone (a test) has already set one.
APP_EXPORT void applyAppVersion();
