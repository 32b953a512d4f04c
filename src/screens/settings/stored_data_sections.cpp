/*
 * Carries out the settings actions on stored data: private conversations, history, backups and the
 * cache. Clearing, backup and restore call their service first and then report the outcome through
 * a snack bar signal with text, duration, icon and colour. The history switch reads and writes its
 * provider through two callbacks and reports nothing here. The cache section also keeps the last
 * size it read and reads it again after each clearing.
 */
#include "screens/settings/stored_data_sections.h"

#include "providers/messages_provider.h"
#include "providers/private_history_cleanup.h"
#include "providers/provider_scope.h"
#include "services/backup_service.h"
#include "services/local_services.h"

namespace {

const QString kDoneColor = QStringLiteral("#2e7d32");
const QString kFailedColor = QStringLiteral("#c62828");

} // namespace

// --- clearing every private conversation --------------------------------------------------

PrivateHistoryClearing::PrivateHistoryClearing(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
{
}

void PrivateHistoryClearing::clearAll()
{
    // A value here is the failure text and an empty optional means success, the reverse of
    // createBackup below.
    if (const std::optional<QString> failure = clearAllPrivateHistory(_scope))
        emit snackBarRequested(kFailedPrefix + *failure, kSnackMs, QStringLiteral("error"), kFailedColor);
    else
        emit snackBarRequested(kDoneText, kSnackMs, QStringLiteral("check_circle"), kDoneColor);
}

// --- history ------------------------------------------------------------------------------

HistorySectionState::HistorySectionState(ProviderScope& scope, QObject* parent)
    : SwitchesSectionState(parent)
{
    // Both callbacks hold this pointer, so the notifier has to outlive the rows.
    HistoryEnabledNotifier* enabled = &scope.read(historyEnabledProvider);
    _switches.setRows({ { HistoryEnabledNotifier::kPreferenceKey, QStringLiteral("Mantener historial de chats y privados"),
                          QStringLiteral("Si está activado, se guardan las últimas 100 líneas de cada canal y privado "
                                         "entre sesiones"),
                          QStringLiteral("history"), [enabled] { return enabled->state(); },
                          [enabled](bool on) { enabled->setEnabled(on); } } },
                      { enabled });
}

// --- backup -------------------------------------------------------------------------------

BackupSectionState::BackupSectionState(QObject* parent)
    : QObject(parent)
{
}

void BackupSectionState::createBackup()
{
    if (const std::optional<QString> path = BackupService::instance().createBackup())
        emit snackBarRequested(kCreatedPrefix + *path, kCreatedSnackMs, QString(), QString());
    else
        emit snackBarRequested(kCreateFailedText, kSnackMs, QStringLiteral("error"), kFailedColor);
}

void BackupSectionState::restoreFrom(const QUrl& file)
{
    const QString path = file.isLocalFile() ? file.toLocalFile() : file.toString();
    if (path.isEmpty())
        return;
    if (BackupService::instance().restoreBackup(path))
        emit snackBarRequested(kRestoredText, kSnackMs, QStringLiteral("check_circle"), kDoneColor);
    else
        emit snackBarRequested(kRestoreFailedText, kSnackMs, QStringLiteral("error"), kFailedColor);
}

// --- cache --------------------------------------------------------------------------------

CacheSectionState::CacheSectionState(QObject* parent)
    : CacheSectionState(CacheService::instance(), parent)
{
}

CacheSectionState::CacheSectionState(CacheService& cache, QObject* parent)
    : QObject(parent)
    , _cache(cache)
{
    reload();
}

QString CacheSectionState::megabytes(qint64 bytes)
{
    // The divisor is 1024 × 1024: 1572864 bytes give "1.50", and a negative size gives "0.00".
    return QString::number(double(std::max<qint64>(bytes, 0)) / 1048576.0, 'f', 2);
}

void CacheSectionState::reload()
{
    // A size that cannot be read counts as nothing.
    qint64 size = 0;
    try {
        // The callback writes to a local that is read right after, so it has to run before the
        // call returns.
        _cache.getCacheSize([&size](qint64 bytes) { size = bytes; });
    } catch (...) {
        size = 0;
    }
    if (size == _size)
        return;
    _size = size;
    emit sizeChanged();
}

void CacheSectionState::clear()
{
    std::optional<AsyncError> error;
    _cache.clearCache([&error](std::optional<AsyncError> e) { error = std::move(e); });
    // After a failure the size is read again, but the reload counter stays put.
    if (error) {
        emit snackBarRequested(kClearFailedPrefix + error->message, kSnackMs, QStringLiteral("error"), kFailedColor);
        reload();
        return;
    }
    emit snackBarRequested(kClearedText, kSnackMs, QStringLiteral("check_circle"), kDoneColor);
    ++_reloadCount;
    // Sent even when the size stays equal, because reload signals only a changed size; if it did
    // change, the signal goes out twice.
    emit sizeChanged();
    reload();
}
