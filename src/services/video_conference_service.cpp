/*
 * Holds who is in which room, one entry per identity, so a second room overwrites the first, and
 * sends listeners the whole map.
 */
#include "services/video_conference_service.h"

void VideoConferenceService::addUserToVideo(const QString& identity, const QString& room)
{
    _userVideoStatus.insert(identity, UserVideoStatus { identity, room });
    emit usersVideoStatusChanged(_userVideoStatus);
}

void VideoConferenceService::removeUserFromVideo(const QString& identity)
{
    if (_userVideoStatus.remove(identity) > 0)
        emit usersVideoStatusChanged(_userVideoStatus);
}
