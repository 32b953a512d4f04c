#include "platform/media_tls_trust.h"

#include "config/deployment_settings.h"
#include "config/tls_trust.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryFile>

#include <memory>

// GLib names a member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace {

// What is installed now: the extra bundle's path, and the file of
// authorities GLib reads (kept for as long as its database is in use).
struct Installed {
    QString bundle;
    std::unique_ptr<QTemporaryFile> file;
};

Installed& installed()
{
    static Installed state;
    return state;
}

} // namespace

namespace media_tls {

bool installTrust(QString* error)
{
    const QString bundle = deployment().extraCaBundle();
    Installed& now = installed();
    if (bundle == now.bundle)
        return true;
    GTlsBackend* backend = g_tls_backend_get_default();
    if (bundle.isEmpty()) {
        // Back to GLib's own system store.
        g_tls_backend_set_default_database(backend, nullptr);
        now.bundle.clear();
        now.file.reset();
        return true;
    }
    // The same authorities as trustedTlsConfiguration(): the system store
    // followed by the extra bundle.
    const QList<QSslCertificate> cas = trustedTlsConfiguration().caCertificates();
    auto file = std::make_unique<QTemporaryFile>();
    QByteArray pem;
    for (const QSslCertificate& ca : cas)
        pem += ca.toPem();
    if (cas.isEmpty() || !file->open() || file->write(pem) != pem.size() || !file->flush()) {
        if (error)
            *error = QStringLiteral("no se pudo preparar el almacén de certificados de la radio");
        return false;
    }
    GError* failure = nullptr;
    GTlsDatabase* database = g_tls_file_database_new(QFile::encodeName(file->fileName()).constData(), &failure);
    if (!database) {
        if (error)
            *error = QString::fromUtf8(failure ? failure->message : "");
        if (failure)
            g_error_free(failure);
        return false;
    }
    g_tls_backend_set_default_database(backend, database);
    g_object_unref(database);
    now.bundle = bundle;
    now.file = std::move(file);
    return true;
}

} // namespace media_tls
