#pragma once

#include "app_export.h"

#include <QList>
#include <QSslCertificate>

// The certificates every TLS peer (IRC servers, web APIs) is checked
// against: the system trust store plus the deployment's extra CA bundle.
// Read again only when the configured bundle changes.
APP_EXPORT QList<QSslCertificate> trustedCaCertificates();
