// Error numerics the engine acts on: 401 ends a WHOIS and tells a recent
// private partner's conversation that he has gone; 404 fails the newest
// pending message of a joined channel or is a refused join; the join
// refusals go to the join-refusal handling.

#include "services/irc/irc_service.h"

#include "services/irc/irc_line_parser.h"
#include "utils/log_categories.h"
#include "utils/time_source.h"

void IRCService::_handleNoSuchNick(const IrcLine& p)
{
    if (p.paramCount() < 2)
        return;
    const QString nick = p.param(1).toString();
    const QString key = nick.toLower();

    // A WHOIS window waiting for this nick gets its (empty) answer (the
    // end line still follows); a 401 nobody asked a WHOIS for leaves no
    // answer behind.
    if (WhoisAsk* ask = _whoisAskFor(nick)) {
        ask->pending.reset();
        const WhoisInfo bare(nick);
        _whoisCache.insert(key, bare, _time.monotonicMs());
        whoisListeners.fire(bare);
    }

    const auto sentAt = _lastPrivateSendAt.constFind(key);
    if (sentAt == _lastPrivateSendAt.cend())
        return;
    const qint64 wholeSeconds = (_time.monotonicMs() - *sentAt) / 1000;
    if (wholeSeconds >= kOfflineNoticeWindowMs / 1000)
        return;
    _lastPrivateSendAt.remove(key);
    addSystemMessage(key, QStringLiteral("El usuario ") + nick + QStringLiteral(" ya no está conectado"));
    offlineNickListeners.fire(nick);
}

void IRCService::_handleCannotSendToChannel(const IrcLine& p)
{
    if (p.paramCount() < 2)
        return;
    const QString key = channelConversationKey(p.param(1).toString());
    const QString text = p.paramCount() >= 3 ? p.restFrom(2) : QString();
    WL_DEBUG(lcIrc) << "⚠️ [IRCService] 404 Cannot send to channel: " << key;
    if (isChannelJoinConfirmed(key)) {
        _failLatestPendingInChannel(key);
        return;
    }
    _handleJoinRejected(key, text.isEmpty() ? QStringLiteral("No puedes acceder a este canal") : text,
                        QStringLiteral("404"));
}

void IRCService::_handleJoinRefusal(const IrcLine& p)
{
    if (p.paramCount() < 2)
        return;
    // A refusal addressed to another nick (a bouncer's other client) is not ours.
    QString addressee = p.param(0).toString();
    const qsizetype colon = addressee.indexOf(QLatin1Char(':'));
    if (colon >= 0)
        addressee.remove(colon, 1);
    addressee = addressee.trimmed();
    if (_currentNick && !_currentNick->isEmpty() && addressee.compare(*_currentNick, Qt::CaseInsensitive) != 0)
        return;
    const QString numeric = p.command().toString();
    const QString key = channelConversationKey(p.param(1).toString());
    QString text = p.paramCount() >= 3 ? p.restFrom(2) : QString();
    if (text.isEmpty())
        text = joinRejectTitle(numeric);
    _handleJoinRejected(key, text, numeric);
}
