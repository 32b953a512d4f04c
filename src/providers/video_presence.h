#pragma once

// Who is in a video call, as the user list marks it: the remote presence
// map (lower-cased channel -> lower-cased nicks) and the users' call rooms
// (identity, room name). The call client feeds it (providers/video_provider.h
// holds the entry).

#include "app_export.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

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
