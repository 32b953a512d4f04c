/*
 * Hands callers one shared BackupService, built on the first instance() call.
 */
#include "services/backup_service.h"

BackupService& BackupService::instance()
{
    static BackupService service;
    return service;
}
