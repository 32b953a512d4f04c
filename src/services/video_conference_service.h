#pragma once

// Who is in a call: participant identity (the IRC nick) to the room's name,
// kept for the whole process and published after each change. The user
// list draws its camera mark from it.

#include "app_export.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

struct UserVideoStatus {
    QString identity;
    QString room; // "" when the room has no name
    bool operator==(const UserVideoStatus&) const = default;
};

class APP_EXPORT VideoConferenceService : public QObject {
    Q_OBJECT
public:
    using Statuses = QHash<QString, UserVideoStatus>; // identity -> status
    using Presence = QHash<QString, QSet<QString>>;   // channel -> nicks

    using QObject::QObject;

    // Replaces the identity's entry and publishes the map.
    void addUserToVideo(const QString& identity, const QString& room);
    // Publishes the map only when an entry went.
    void removeUserFromVideo(const QString& identity);
    const Statuses& usersVideoStatus() const { return _userVideoStatus; }
    // Rooms connected to during the process.
    const QSet<QString>& conferences() const { return _conferences; }

signals:
    void usersVideoStatusChanged(const VideoConferenceService::Statuses& statuses);
    // After each successful connection.
    void conferenceConnected(const QString& room);
    // Nothing feeds the remote presence; kept for its listeners.
    void remoteVideoPresenceChanged(const VideoConferenceService::Presence& presence);

protected:
    QSet<QString> _conferences;

private:
    Statuses _userVideoStatus;
};
