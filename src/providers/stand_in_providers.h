#pragma once

// State entries of features that are not built yet. Each stand-in does
// nothing (no timer, no request); the application root reads them at start
// so that their real versions will be created there and kept alive.

#include "app_export.h"
#include "providers/provider_scope.h"

#include <QObject>

#include <memory>

// A feature that is not available yet: it only knows its name.
class APP_EXPORT UnavailableFeature : public QObject {
    Q_OBJECT
public:
    explicit UnavailableFeature(const char* name)
        : _name(name)
    {
    }
    const char* name() const { return _name; }

private:
    const char* _name;
};
