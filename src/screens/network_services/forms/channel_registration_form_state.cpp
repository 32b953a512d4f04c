/*
 * Validates the channel registration form and, when nothing is wrong, hands the registration page
 * to the browser. submit() runs the five static checks, stores their messages in the error fields
 * and announces them together; an empty message means the field passed. Only then does it try to
 * launch the page, with the submitting flag raised around the attempt, and the result decides
 * between closing the form and leaving it open. open() resets the errors for a new nick.
 */
#include "screens/network_services/forms/channel_registration_form_state.h"

#include "config/deployment_settings.h"
#include "platform/url_launcher.h"
#include "providers/provider_scope.h"
#include "screens/network_services/forms/form_looks.h"
#include "utils/channel_names.h"

#include <QRegularExpression>

namespace {

// The network's channel service registers "#" channels only.
constexpr QStringView kRegistrablePrefixes = u"#";

} // namespace

ChannelRegistrationFormState::ChannelRegistrationFormState(ProviderScope& scope, QObject* parent)
    : ServiceFormState(scope, parent)
{
}

// The expressions are anchored at the very ends: a "$" alone would let a
// final line break through.

QString ChannelRegistrationFormState::checkName(const QString& typed)
{
    // The tests run from general to specific, so the user sees the most basic problem first.
    // "canal" is told about the missing #, "#a" (2 characters) about the length, and "#a.b" about
    // its characters; "#ab" passes.
    static const QRegularExpression name(QRegularExpression::anchoredPattern(QStringLiteral("#[a-zA-Z0-9\\[\\]\\-_]+")));
    if (typed.isEmpty())
        return QStringLiteral("El nombre del canal es requerido");
    if (!irc::isChannelName(typed, kRegistrablePrefixes))
        return QStringLiteral("El canal debe comenzar con #");
    if (typed.size() < kMinNameLength)
        return QStringLiteral("El canal debe tener al menos 3 caracteres");
    if (!name.match(typed).hasMatch())
        return QStringLiteral("Solo se permiten letras, números, [], - y _");
    return QString();
}

QString ChannelRegistrationFormState::checkDescription(const QString& typed)
{
    return typed.isEmpty() ? QStringLiteral("La descripción es requerida") : QString();
}

// After the @ comes at least one label ending in a dot, then a last label of 2 to 4 characters:
// "com" fits, while a last label of six characters is refused.
QString ChannelRegistrationFormState::checkEmail(const QString& typed)
{
    // "\w" is ASCII only here (no Unicode properties asked for).
    static const QRegularExpression email(
        QRegularExpression::anchoredPattern(QStringLiteral("[\\w.-]+@([\\w-]+\\.)+[\\w-]{2,4}")));
    if (typed.isEmpty())
        return QStringLiteral("El email es requerido");
    if (!email.match(typed).hasMatch())
        return QStringLiteral("Email inválido");
    return QString();
}

QString ChannelRegistrationFormState::checkPassword(bool given)
{
    return given ? QString() : QStringLiteral("La contraseña es requerida");
}

// Blanks alone are not empty, so they get the "incorrect" message rather than the "required" one.
// " 7 " passes after trimming, but "07" does not.
QString ChannelRegistrationFormState::checkAntispam(const QString& typed)
{
    if (typed.isEmpty())
        return QStringLiteral("La respuesta es requerida");
    if (typed.trimmed() != QLatin1String("7"))
        return QStringLiteral("Respuesta incorrecta");
    return QString();
}

void ChannelRegistrationFormState::open(const QString& nick)
{
    // The errors must be empty before _open(), since that call emits errorsChanged and the dialog
    // rereads them then.
    _nameError.clear();
    _descriptionError.clear();
    _emailError.clear();
    _passwordError.clear();
    _antispamError.clear();
    _open(nick);
}

bool ChannelRegistrationFormState::submit(const QString& name, const QString& description, const QString& email,
                                          bool passwordGiven, const QString& antispam)
{
    if (submitting())
        return false;
    // All five checks run before any decision, so the user sees every problem at once instead of
    // one per attempt.
    _nameError = checkName(name);
    _descriptionError = checkDescription(description);
    _emailError = checkEmail(email);
    _passwordError = checkPassword(passwordGiven);
    _antispamError = checkAntispam(antispam);
    // Emitted even when everything passed, so that messages from an earlier attempt disappear.
    emit errorsChanged();
    if (!_nameError.isEmpty() || !_descriptionError.isEmpty() || !_emailError.isEmpty() || !_passwordError.isEmpty()
        || !_antispamError.isEmpty())
        return false;

    _setSubmitting(true);
    // The page is opened bare: nothing typed goes with it. A launcher that
    // refuses the page, or fails to hand it over, is a failure.
    const bool launched = openAddressWith(urlLauncher(), deployment().channelRegistrationPageUrl());
    // Lowered before the result is examined, so a form that stays open after a failed launch
    // accepts another submit().
    _setSubmitting(false);
    if (!launched) {
        emit snackBarRequested(kNotOpenedText, kNotOpenedSnackMs, QString(), QString());
        return false;
    }
    emit closeRequested();
    emit snackBarRequested(kOpenedText, kOpenedSnackMs, QString(), primaryColorName(_scope));
    return true;
}
