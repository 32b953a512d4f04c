#pragma once

// Opening an address from a message in the default browser. The screens
// ask the launcher first whether it can open an address and open it only
// then; a refusal or a failure shows nothing. Tests install a launcher that
// records instead of opening.

#include "app_export.h"

#include <QString>
#include <QUrl>

class APP_EXPORT UrlLauncher {
public:
    virtual ~UrlLauncher() = default;

    // Whether `url` is one the launcher would hand to the browser.
    virtual bool canOpen(const QUrl& url) const = 0;
    // Hands `url` over; false when that failed.
    virtual bool open(const QUrl& url) = 0;
};

// The desktop's default browser, through QDesktopServices. It opens web
// and ftp addresses with a host, nothing else: an address taken from a
// message never starts a local program or opens a local file.
class APP_EXPORT DesktopUrlLauncher final : public UrlLauncher {
public:
    bool canOpen(const QUrl& url) const override;
    bool open(const QUrl& url) override;
};

// The launcher of this process (a DesktopUrlLauncher unless a test put
// another one in place; the caller keeps ownership of what it installs and
// restores the previous one, nullptr for the default).
APP_EXPORT UrlLauncher& urlLauncher();
APP_EXPORT void setUrlLauncher(UrlLauncher* launcher);

// Parses `address` strictly, asks `launcher` whether it can open it and
// opens it if so. False (and nothing happens) for an address that does not
// parse or that the launcher refuses.
APP_EXPORT bool openAddressWith(UrlLauncher& launcher, const QString& address);
