#pragma once

// Who is in a video call, as the user list marks it: the remote presence
// map (lower-cased channel -> lower-cased nicks) and the users' call rooms
// (identity, room name). Nothing feeds either until video calls exist, so
// the stand-in knows nobody.

#include "app_export.h"
#include "providers/provider_scope.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>
#include <utility>

class APP_EXPORT VideoPresence : public QObject {
    Q_OBJECT
public:
    using Presence = QHash<QString, QSet<QString>>;
    // (identity, room name)
    using Statuses = QList<std::pair<QString, QString>>;

    using QObject::QObject;

    virtual Presence remotePresence() const = 0;
    virtual Statuses userStatuses() const = 0;

signals:
    void changed();
};

class APP_EXPORT VideoPresenceStandIn final : public VideoPresence {
    Q_OBJECT
public:
    using VideoPresence::VideoPresence;
    Presence remotePresence() const override { return {}; }
    Statuses userStatuses() const override { return {}; }
};

APP_EXPORT inline const Provider<VideoPresence> videoPresenceProvider {
    "videoPresenceProvider",
    [](ProviderScope&) -> std::unique_ptr<VideoPresence> { return std::make_unique<VideoPresenceStandIn>(); },
};
