#include "services/local_services.h"

CacheService& CacheService::instance()
{
    static CacheService service;
    return service;
}

BackupService& BackupService::instance()
{
    static BackupService service;
    return service;
}

VideoDatabaseService& VideoDatabaseService::instance()
{
    static VideoDatabaseService service;
    return service;
}

void VideoDatabaseService::database() const
{
    throw UnsupportedOperation("Base de datos local no disponible en web");
}
