/*
 * Turns a WHOIS record into the rows and the channel title of its dialog, working the rows out
 * once per record.
 */
#include "screens/moderation/whois/whois_dialog_state.h"

#include "providers/message_format_preferences_provider.h"
#include "providers/provider_scope.h"
#include "screens/moderation/whois/whois_format.h"
#include "utils/time_source.h"

WhoisDialogState::WhoisDialogState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
{
    // Gives the default record its rows too, with the idle time off until setRecord reads the
    // preference.
    _rows = whois_format::bodyRows(_record.info(), false, _scope.time().nowMs());
}

void WhoisDialogState::setRecord(const WhoisRecord& record)
{
    _record = record;
    const bool showIdle = _scope.read(messageFormatPreferencesProvider).state().showIdle;
    // Computed before the signal, so bindings never see old rows.
    _rows = whois_format::bodyRows(_record.info(), showIdle, _scope.time().nowMs());
    emit recordChanged();
}

QString WhoisDialogState::channelsTitle() const
{
    return QStringLiteral("Canales (%1)").arg(_record.info().channels().size());
}
