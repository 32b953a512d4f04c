#include "config/tls_trust.h"

#include "config/deployment_settings.h"

#include <QSslConfiguration>

QList<QSslCertificate> trustedCaCertificates()
{
    static QString loadedPath;
    static bool loaded = false;
    static QList<QSslCertificate> cas;
    const QString extra = deployment().extraCaBundle();
    if (!loaded || extra != loadedPath) {
        cas = QSslConfiguration::systemCaCertificates();
        if (!extra.isEmpty())
            cas += QSslCertificate::fromPath(extra, QSsl::Pem);
        loadedPath = extra;
        loaded = true;
    }
    return cas;
}
