#pragma once

// Backups of the application's data. The desktop program keeps none: a
// backup yields no file and a restore does not succeed, and neither touches
// any setting.

#include "app_export.h"

#include <QString>
#include <optional>

class APP_EXPORT BackupService {
public:
    static BackupService& instance();

    // The path of the written backup; none on the desktop.
    std::optional<QString> createBackup() const { return std::nullopt; }
    // Whether the backup at `path` was restored; never on the desktop.
    bool restoreBackup(const QString& path) const
    {
        Q_UNUSED(path);
        return false;
    }

private:
    BackupService() = default;
};
