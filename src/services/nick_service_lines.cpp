#include "services/nick_service_lines.h"

#include "models/irc_message.h"
#include "services/irc/service_senders.h"

#include <QString>

#include <array>
#include <initializer_list>

namespace {

bool containsAny(const QString& text, std::initializer_list<const char16_t*> terms)
{
    for (const char16_t* term : terms)
        if (text.contains(QStringView(term)))
            return true;
    return false;
}

} // namespace

bool isNickServiceSender(const IRCMessage& message)
{
    return message.isFromService() && serviceNamed(message.nick()) == NetworkService::nick;
}

bool isNickRegistrationMessage(const IRCMessage& message)
{
    if (!isNickServiceSender(message))
        return false;
    static const std::array<QString, 13> phrases {
        QStringLiteral("no está registrado"),
        QStringLiteral("no esta registrado"),
        QStringLiteral("registrar"),
        QStringLiteral("register"),
        QStringLiteral("está registrado"),
        QStringLiteral("esta registrado"),
        QStringLiteral("protegido"),
        QStringLiteral("identify"),
        QStringLiteral("registrado"),
        QStringLiteral("confirmada"),
        QStringLiteral("expirará"),
        QStringLiteral("dirección de email"),
        QStringLiteral("instrucciones"),
    };
    const QString text = message.message().toLower();
    for (const QString& phrase : phrases)
        if (text.contains(phrase))
            return true;
    return false;
}

bool saysNickNotRegistered(const QString& text)
{
    const QString lower = text.toLower();
    return containsAny(lower, { u"no está registrado", u"no esta registrado" });
}

RegistrationCardKind registrationCardKind(const QString& text)
{
    const QString lower = text.toLower();
    const bool notRegistered = saysNickNotRegistered(lower) || lower.contains(QLatin1String("no registrado"));
    // A notice holding "no" anywhere, even inside a word ("nombre"), is
    // never read as registered through "protegido", nor as a success.
    const bool saysNo = lower.contains(QLatin1String("no"));
    // The service asking us to IDENTIFY speaks of a registered nick too:
    // that is how the network's services word it on connect ("Si es tu nick,
    // escribe /msg nick IDENTIFY contraseña"), and a "not registered" card
    // there would send the user to register a nick that is taken.
    const bool registered = !notRegistered
        && (containsAny(lower, { u"está registrado", u"esta registrado" })
            || (lower.contains(QLatin1String("protegido")) && !saysNo) || lower.contains(QLatin1String("identify")));
    if (registered)
        return RegistrationCardKind::registered;
    const bool registeredNow = !notRegistered && lower.contains(QLatin1String("registrado")) && !saysNo
        && (lower.contains(QLatin1String("nick")) || lower.contains(QLatin1String("registrado.")));
    if (registeredNow)
        return RegistrationCardKind::registeredNow;
    const bool emailPending = containsAny(lower, { u"email no está confirmada", u"email no esta confirmada", u"instrucciones que se enviaron", u"confirmarla" });
    const bool expiring = containsAny(lower, { u"expirará", u"expirar" });
    if (expiring)
        return RegistrationCardKind::expiring;
    if (emailPending)
        return RegistrationCardKind::emailPending;
    return RegistrationCardKind::notRegistered;
}

std::optional<qint64> newestNotRegisteredUpTo(const QList<IRCMessage>& store, const IRCMessage& message)
{
    std::optional<qint64> newest;
    for (const IRCMessage& m : store) {
        if (m.time() > message.time() || (newest && m.time() <= *newest))
            continue;
        if (isNickRegistrationMessage(m) && saysNickNotRegistered(m.message()))
            newest = m.time();
    }
    return newest;
}
