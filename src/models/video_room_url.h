#pragma once

// The guest link of a call: the network's web page opens the call's room
// from it ("<web host>/?guest=1#/video?room=<room>"). The room is
// percent-encoded, so a name holding "&", "#", quotes or blanks still names
// that room and nothing else; chat_events::roomFromVideoUrl reads it back.

#include "app_export.h"

#include <QString>

// On the deployment's web host.
APP_EXPORT QString getVideoRoomUrl(const QString& room);
// On `webHost` ("https://host", no trailing "/").
APP_EXPORT QString getVideoRoomUrl(const QString& room, const QString& webHost);
