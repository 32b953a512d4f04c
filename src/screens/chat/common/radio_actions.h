#pragma once

// What the chat screen's panels use of the radio: the song-request dialog
// behind "Peticiones". Until the dialog exists, a silent stand-in records
// the requests.

#include "app_export.h"
#include "providers/provider_scope.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class APP_EXPORT RadioActions : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The song-request dialog for `channel` (empty: the current
    // conversation's). False when it could not open.
    virtual bool showRequestDialog(const QString& channel) = 0;
};

class APP_EXPORT RadioActionsStandIn final : public RadioActions {
    Q_OBJECT
public:
    using RadioActions::RadioActions;

    bool showRequestDialog(const QString& channel) override
    {
        _requests << channel;
        return false;
    }
    const QStringList& requests() const { return _requests; }

private:
    QStringList _requests;
};

APP_EXPORT inline const Provider<RadioActions> radioActionsProvider {
    "radioActionsProvider",
    [](ProviderScope&) -> std::unique_ptr<RadioActions> { return std::make_unique<RadioActionsStandIn>(); },
};
