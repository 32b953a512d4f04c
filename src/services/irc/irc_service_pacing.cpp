// The one paced queue of the engine's own follow-up queries, and what the
// server already answered for each joined channel, so that joining many
// channels at once never floods the server off the connection.

#include "services/irc/irc_service.h"

#include "services/irc/irc_line_parser.h"

PacedSender& IRCService::_followUps()
{
    if (!_pacedSender) {
        _pacedSender = std::make_unique<PacedSender>(_time, [this](const QString& line) {
            // A lost link drops the rest too: none of it may reach the next
            // connection.
            if (!_isConnected || !hasActiveConnection()) {
                _pacedSender->clear();
                return;
            }
            trySendCommand(line);
        });
        disconnectListeners.add([this] {
            _pacedSender->clear();
            _namesAnsweredSinceJoin.clear();
            _topicAnsweredSinceJoin.clear();
        },
                                this);
    }
    return *_pacedSender;
}

void IRCService::_sendFollowUp(const QString& line, PacedSender::StillNeeded stillNeeded)
{
    _followUps().enqueue(line, std::move(stillNeeded));
}

void IRCService::_sendNamesTopicFollowUps(const QString& ch)
{
    // A channel no longer kept (left, or its connection lost) needs nothing.
    _sendFollowUp(QStringLiteral("NAMES ") + ch,
                  [this, ch] { return channel(ch) && !_namesAnsweredSinceJoin.contains(ch); });
    _sendFollowUp(QStringLiteral("TOPIC ") + ch,
                  [this, ch] { return channel(ch) && !_topicAnsweredSinceJoin.contains(ch); });
}

void IRCService::_resetFollowUpAnswers(const QString& ch)
{
    _namesAnsweredSinceJoin.remove(ch);
    _topicAnsweredSinceJoin.remove(ch);
}

void IRCService::_noteFollowUpAnswer(const IrcLine& p)
{
    // 366/332/331: our nick, then the channel.
    if (p.paramCount() < 2 || !isChannelName(p.param(1)))
        return;
    const QString ch = channelConversationKey(p.param(1).toString());
    if (p.command() == u"366")
        _namesAnsweredSinceJoin.insert(ch);
    else
        _topicAnsweredSinceJoin.insert(ch);
}
