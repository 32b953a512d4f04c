#pragma once

// What the chat screen's panels and composer use of the radio: the
// song-request dialog behind "Peticiones" and "Pedir canción". The dialog
// itself lives with the radio's views (screens/radio/).

#include "app_export.h"
#include "providers/provider_scope.h"

#include <QObject>
#include <QString>

#include <memory>

class APP_EXPORT RadioActions : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The song-request dialog for `channel` (empty: the current
    // conversation's). False when it could not open.
    virtual bool showRequestDialog(const QString& channel) = 0;
};

// The song-request dialog's state (screens/radio/radio_request_dialog_state.cpp).
APP_EXPORT std::unique_ptr<RadioActions> makeRadioActions(ProviderScope& scope);

APP_EXPORT inline const Provider<RadioActions> radioActionsProvider {
    "radioActionsProvider",
    [](ProviderScope& scope) -> std::unique_ptr<RadioActions> { return makeRadioActions(scope); },
};
