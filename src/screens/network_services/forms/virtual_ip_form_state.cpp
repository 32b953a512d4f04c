#include "screens/network_services/forms/virtual_ip_form_state.h"

#include "config/deployment_settings.h"
#include "providers/irc_provider.h"
#include "providers/not_sent_text.h"
#include "providers/provider_scope.h"
#include "screens/network_services/forms/form_looks.h"
#include "services/irc/irc_service.h"
#include "utils/time_source.h"

#include <QRegularExpression>

namespace {

// How long the confirmation stays.
constexpr int kRequestingSnackMs = 4000;

} // namespace

VirtualIPFormState::VirtualIPFormState(ProviderScope& scope, QObject* parent)
    : ServiceFormState(scope, parent)
{
}

QString VirtualIPFormState::example() { return QStringLiteral("usuario.") + deployment().networkDomain(); }

QString VirtualIPFormState::checkVhost(const QString& typed)
{
    // Anchored at the very ends: a "$" alone would let a final line break
    // through.
    static const QRegularExpression host(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-zA-Z0-9][a-zA-Z0-9\\-\\.]*[a-zA-Z0-9]")));
    if (typed.isEmpty())
        return QStringLiteral("El vhost es requerido");
    if (!host.match(typed).hasMatch())
        return QStringLiteral("Formato de host inválido");
    if (typed.size() < kMinVhostLength)
        return QStringLiteral("El vhost debe tener al menos 3 caracteres");
    return QString();
}

QString VirtualIPFormState::requestingText(const QString& vhost)
{
    return QStringLiteral("Solicitando IP virtual \"") + vhost + QStringLiteral("\" a ")
        + deployment().vhostBotDisplayName() + QStringLiteral("...");
}

void VirtualIPFormState::open(const QString& nick)
{
    _vhostError.clear();
    _sendError.clear();
    _open(nick);
}

bool VirtualIPFormState::submit(const QString& typed)
{
    if (submitting())
        return false;
    _vhostError = checkVhost(typed);
    _sendError.clear();
    emit errorsChanged();
    if (!_vhostError.isEmpty())
        return false;

    _setSubmitting(true);
    // The rules leave no blank inside, so the vhost is one word.
    const QString vhost = typed.trimmed();
    const QString request = QStringLiteral("REQUEST ") + vhost;
    IRCService& engine = _scope.read(ircServiceProvider);
    QString refusal;
    if (!engine.sendServiceMessage(kHostService, request, &refusal)) {
        _setSubmitting(false);
        _sendError = refusal.isEmpty() ? kNotSentText : refusal;
        emit errorsChanged();
        return false;
    }
    // The robot is asked even when the form has gone by then; tied to the
    // engine, not to the form.
    _scope.time().singleShot(kSecondRequestDelayMs, &engine, [&engine, request] {
        engine.sendServiceMessage(deployment().vhostBotNick(), request);
    });
    _setSubmitting(false);
    emit closeRequested();
    emit snackBarRequested(requestingText(vhost), kRequestingSnackMs, QStringLiteral("info"), primaryColorName(_scope));
    return true;
}
