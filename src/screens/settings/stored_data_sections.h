#pragma once

// The settings pages about stored data: whether conversations are kept and
// the clearing of every private one, backups, and the image cache.

#include "app_export.h"
#include "providers/provider_scope.h"
#include "screens/settings/switch_rows_model.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class CacheService;

// Clears the private conversations of the message store and of the history
// files of every server, and tells how it went. Channel files stay.
class APP_EXPORT PrivateHistoryClearing : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr int kSnackMs = 3000;
    static inline const QString kDoneText = QStringLiteral("Todo el historial de privados ha sido eliminado correctamente");
    static inline const QString kFailedPrefix = QStringLiteral("Error al borrar historial: ");

    explicit PrivateHistoryClearing(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);

    // "Borrar Todo". Success is told only once every file is gone.
    Q_INVOKABLE void clearAll();

signals:
    void snackBarRequested(const QString& text, int durationMs, const QString& icon, const QString& color);

private:
    ProviderScope& _scope;
};

// "Historial de Mensajes".
class APP_EXPORT HistorySectionState : public SwitchesSectionState {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit HistorySectionState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);
};

// "Backup y Restauración".
class APP_EXPORT BackupSectionState : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr int kSnackMs = 4000;
    static constexpr int kCreatedSnackMs = 3000;
    static inline const QString kCreatedPrefix = QStringLiteral("Backup creado en: ");
    static inline const QString kCreateFailedText = QStringLiteral("Error al crear backup");
    static inline const QString kRestoredText = QStringLiteral("Backup restaurado exitosamente");
    static inline const QString kRestoreFailedText = QStringLiteral("Error al restaurar backup");

    explicit BackupSectionState(QObject* parent = nullptr);

    // "Crear Backup".
    Q_INVOKABLE void createBackup();
    // "Restaurar": asks for a ".json" file.
    Q_INVOKABLE void restoreBackup() { emit pickerRequested(); }
    // The file the picker gave; an empty choice does nothing.
    Q_INVOKABLE void restoreFrom(const QUrl& file);

signals:
    void pickerRequested();
    void snackBarRequested(const QString& text, int durationMs, const QString& icon, const QString& color);
};

// "Cache": the size of the image cache and its clearing.
class APP_EXPORT CacheSectionState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 sizeBytes READ sizeBytes NOTIFY sizeChanged)
    // "Tamaño actual: 1.50 MB".
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY sizeChanged)
    // Grows by one after each clearing; each value reads the size again.
    Q_PROPERTY(int reloadCount READ reloadCount NOTIFY sizeChanged)

public:
    static constexpr int kSnackMs = 4000;
    static inline const QString kSizePrefix = QStringLiteral("Tamaño actual: ");
    static inline const QString kClearedText = QStringLiteral("Cache limpiado exitosamente");
    static inline const QString kClearFailedPrefix = QStringLiteral("No se pudo limpiar el cache: ");

    explicit CacheSectionState(QObject* parent = nullptr);
    // Over another cache (tests); not owned.
    explicit CacheSectionState(CacheService& cache, QObject* parent = nullptr);

    qint64 sizeBytes() const { return _size; }
    QString sizeText() const { return kSizePrefix + megabytes(_size) + QStringLiteral(" MB"); }
    int reloadCount() const { return _reloadCount; }
    // Bytes as mebibytes with two decimals ("1.50").
    static QString megabytes(qint64 bytes);

    // Reads the size again.
    Q_INVOKABLE void reload();
    // "Limpiar" of the confirmation.
    Q_INVOKABLE void clear();

signals:
    void sizeChanged();
    void snackBarRequested(const QString& text, int durationMs, const QString& icon, const QString& color);

private:
    CacheService& _cache;
    qint64 _size = 0;
    int _reloadCount = 0;
};
