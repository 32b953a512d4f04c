#pragma once

// What the chat screen's panels use of the radio: the song-request dialog
// behind "Peticiones" and the nick of the DJ who is live now. Until the
// radio exists, a silent stand-in records the requests and no DJ is live.

#include "app_export.h"
#include "providers/provider_scope.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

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

// The radio channel's DJ who is live now, or none. Nothing feeds it until
// the radio reads the DJ robot's lines.
APP_EXPORT inline const Provider<Notifier<std::optional<QString>>> dirudozEvuzeLiveDjProvider {
    "dirudozEvuzeLiveDjProvider",
    [](ProviderScope&) { return std::make_unique<Notifier<std::optional<QString>>>(std::nullopt); },
};
