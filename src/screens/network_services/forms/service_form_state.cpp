/*
 * Keeps the shared nick and submitting flag; _open() signals even for an unchanged nick, while
 * _setSubmitting() signals only a real change.
 */
#include "screens/network_services/forms/service_form_state.h"

ServiceFormState::ServiceFormState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
{
}

void ServiceFormState::_open(const QString& nick)
{
    _nick = nick;
    _setSubmitting(false);
    emit opened();
    emit errorsChanged();
}

void ServiceFormState::_setSubmitting(bool submitting)
{
    if (_submitting == submitting)
        return;
    _submitting = submitting;
    emit submittingChanged();
}
