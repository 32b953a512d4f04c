#pragma once

#include "app_export.h"

#include <QSslConfiguration>

// The TLS settings every peer (IRC servers, web APIs) is checked with: the
// peer's certificate is verified against the system trust store plus the
// deployment's extra CA bundle. Safe to call from QML's image threads.
APP_EXPORT QSslConfiguration trustedTlsConfiguration();
