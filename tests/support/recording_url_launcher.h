#pragma once

#include "platform/url_launcher.h"

#include <QList>
#include <QSet>
#include <QUrl>

// A launcher that records what it was asked to open instead of opening it.
// It says it can open what the desktop launcher would, minus the addresses
// a test refuses; installs itself as the process launcher while it lives.
class RecordingUrlLauncher final : public UrlLauncher {
public:
    RecordingUrlLauncher() { setUrlLauncher(this); }
    ~RecordingUrlLauncher() override { setUrlLauncher(nullptr); }
    RecordingUrlLauncher(const RecordingUrlLauncher&) = delete;
    RecordingUrlLauncher& operator=(const RecordingUrlLauncher&) = delete;

    bool canOpen(const QUrl& url) const override
    {
        asked << url;
        return !refused.contains(url.toString()) && DesktopUrlLauncher().canOpen(url);
    }
    bool open(const QUrl& url) override
    {
        opened << url;
        return true;
    }

    QSet<QString> refused;
    mutable QList<QUrl> asked;
    QList<QUrl> opened;
};
