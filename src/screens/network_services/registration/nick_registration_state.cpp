/*
 * Checks the registration form and sends the REGISTER line to the nick service. open() resets the
 * form, and submit() runs the three field checks, sends, and then either leaves a message in the
 * dialog or asks it to close and shows a confirmation. The check functions are static and hold no
 * state, and an empty string from one of them means the field passed. The four error members all
 * belong to the latest open() or submit(), since both rewrite every one of them.
 */
#include "screens/network_services/registration/nick_registration_state.h"

#include "config/deployment_settings.h"
#include "models/app_theme.h"
#include "providers/irc_provider.h"
#include "providers/not_sent_text.h"
#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "providers/theme_provider.h"
#include "services/irc/irc_service.h"

#include <QColor>
#include <QRegularExpression>

namespace {

// QChar::isSpace also covers tabs, line breaks and the no-break space, so a pasted line break is
// refused as well.
bool hasBlank(const QString& text)
{
    for (const QChar c : text)
        if (c.isSpace())
            return true;
    return false;
}

} // namespace

NickRegistrationState::NickRegistrationState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
{
}

void NickRegistrationState::open()
{
    _initialNick = _scope.read(currentNicknameProvider).state().value_or(QString());
    _nickError.clear();
    _passwordError.clear();
    _emailError.clear();
    _sendError.clear();
    emit changed();
}

bool NickRegistrationState::submit(const QString& nick, const QString& password, const QString& email)
{
    // All three fields are checked before any return, so the user sees every problem at once, and
    // a message left from the previous press is overwritten.
    _nickError = checkNick(nick);
    _passwordError = checkPassword(password);
    _emailError = checkEmail(email);
    _sendError.clear();
    if (!_nickError.isEmpty() || !_passwordError.isEmpty() || !_emailError.isEmpty()) {
        emit changed();
        return false;
    }
    QString refusal;
    const bool sent = _scope.read(ircServiceProvider)
                          .sendServiceMessage(DeploymentSettings::instance().nickServiceNick(),
                                              QStringLiteral("REGISTER ") + password + QLatin1Char(' ')
                                                  + email.trimmed(),
                                              &refusal);
    if (!sent) {
        // The engine's own reason is preferred; the general text stands in when the send failed
        // without giving one.
        _sendError = refusal.isEmpty() ? kNotSentText : refusal;
        emit changed();
        return false;
    }
    // Clears the old messages in the view before the dialog is told to close.
    emit changed();
    emit closeRequested();
    const QColor primary = QColor::fromRgba(_scope.read(themeProvider).state().primary());
    emit snackBarRequested(sendingText(nick), kSnackMs, QString(), primary.name());
    return true;
}

QString NickRegistrationState::checkNick(const QString& nick)
{
    // The order picks the message: "a b" is long enough but is told about the space, while "ab" is
    // told about the length.
    if (nick.trimmed().isEmpty())
        return QStringLiteral("Por favor ingresa un nick");
    if (hasBlank(nick))
        return QStringLiteral("El nick no puede contener espacios");
    if (nick.size() < kMinNickLength)
        return QStringLiteral("El nick debe tener al menos 3 caracteres");
    return {};
}

QString NickRegistrationState::checkPassword(const QString& password)
{
    if (password.isEmpty())
        return QStringLiteral("Por favor ingresa una contraseña");
    // Length comes before blanks here, so "ab cd", five characters, gets the length message and
    // "ab cde", six, gets the one about spaces.
    if (password.size() < kMinPasswordLength)
        return QStringLiteral("La contraseña debe tener al menos 6 caracteres");
    if (hasBlank(password))
        return QStringLiteral("La contraseña no puede contener espacios");
    return {};
}

QString NickRegistrationState::checkEmail(const QString& email)
{
    // Trimming serves this emptiness test alone. The pattern sees the text as typed, so an address
    // with a space before or after it is refused.
    if (email.trimmed().isEmpty())
        return QStringLiteral("Por favor ingresa un email");
    // Anchored at both ends of the whole text: a bare `$` would let a final
    // line break through.
    static const QRegularExpression address(
        QRegularExpression::anchoredPattern(QStringLiteral(R"([\w.-]+@([\w-]+\.)+[\w-]{2,4})")));
    if (!address.match(email).hasMatch())
        return QStringLiteral("Por favor ingresa un email válido");
    return {};
}

QString NickRegistrationState::sendingText(const QString& nick)
{
    return QStringLiteral("Registrando nick \"%1\" en NickServ...").arg(nick.trimmed());
}
