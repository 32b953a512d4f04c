#include "config/tls_trust.h"

#include "config/deployment_settings.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSslConfiguration>

QList<QSslCertificate> trustedCaCertificates()
{
    // QML's image threads ask too; the first caller reads the store (a few
    // hundred milliseconds), so nobody reads it before it is needed.
    static QMutex mutex;
    static QString loadedPath;
    static bool loaded = false;
    static QList<QSslCertificate> cas;
    const QString extra = deployment().extraCaBundle();
    const QMutexLocker lock(&mutex);
    if (!loaded || extra != loadedPath) {
        cas = QSslConfiguration::systemCaCertificates();
        if (!extra.isEmpty())
            cas += QSslCertificate::fromPath(extra, QSsl::Pem);
        loadedPath = extra;
        loaded = true;
    }
    return cas;
}
