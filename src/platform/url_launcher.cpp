/*
 * Opens web addresses through a replaceable launcher. `openAddressWith` parses the text strictly
 * and refuses one without a scheme before asking the launcher. `installed` is a borrowed pointer
 * that must stay valid while it is set; while it is null, one static desktop launcher serves
 * instead.
 */
#include "platform/url_launcher.h"

#include <QDesktopServices>

namespace {

UrlLauncher* installed = nullptr;

} // namespace

bool DesktopUrlLauncher::canOpen(const QUrl& url) const
{
    const QString scheme = url.scheme();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("ftp"));
}

bool DesktopUrlLauncher::open(const QUrl& url)
{
    // Tested again here, since a caller may come without asking `canOpen` first.
    return canOpen(url) && QDesktopServices::openUrl(url);
}

UrlLauncher& urlLauncher()
{
    static DesktopUrlLauncher desktop;
    return installed ? *installed : desktop;
}

void setUrlLauncher(UrlLauncher* launcher)
{
    installed = launcher;
}

bool openAddressWith(UrlLauncher& launcher, const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || !launcher.canOpen(url))
        return false;
    return launcher.open(url);
}
