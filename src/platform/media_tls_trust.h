#pragma once

// The media player's streams (GStreamer fetches them itself, through GLib's
// TLS) are checked against the same authorities as every other connection:
// the system store plus the deployment's extra CA bundle.

#include "app_export.h"

#include <QString>

namespace media_tls {

// Makes GLib's default TLS database the system store plus the deployment's
// extra bundle, or the system store alone without one. Cheap when nothing
// changed since the last call; call it before a stream is opened. False
// when the bundle could not be installed (the reason is in `error`).
APP_EXPORT bool installTrust(QString* error = nullptr);

} // namespace media_tls
