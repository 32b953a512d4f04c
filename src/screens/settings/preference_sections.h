#pragma once

// The settings pages made of switches and choices over stored entries:
// message format, sounds and notifications, accessibility. None keeps a
// value of its own; each control shows its entry and changes it through the
// entry's holder.

#include "app_export.h"
#include "providers/provider_scope.h"
#include "screens/settings/choice_rows_model.h"
#include "screens/settings/switch_rows_model.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// "Formato de Mensajes": the channel and private formats and eight switches.
class APP_EXPORT FormatSectionState : public SwitchesSectionState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ChoiceRowsModel* channelFormats READ channelFormats CONSTANT)
    Q_PROPERTY(ChoiceRowsModel* privateFormats READ privateFormats CONSTANT)

public:
    explicit FormatSectionState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);

    ChoiceRowsModel* channelFormats() { return &_channelFormats; }
    ChoiceRowsModel* privateFormats() { return &_privateFormats; }

private:
    ChoiceRowsModel _channelFormats;
    ChoiceRowsModel _privateFormats;
};

// "Sonidos y Notificaciones": do-not-disturb and five sound and notice
// switches.
class APP_EXPORT SoundsSectionState : public SwitchesSectionState {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit SoundsSectionState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);
};

// "Accesibilidad": reduced motion and the chat text scale.
class APP_EXPORT AccessibilitySectionState : public SwitchesSectionState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ChoiceRowsModel* fontSizes READ fontSizes CONSTANT)

public:
    explicit AccessibilitySectionState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);

    ChoiceRowsModel* fontSizes() { return &_fontSizes; }

private:
    ChoiceRowsModel _fontSizes;
};
