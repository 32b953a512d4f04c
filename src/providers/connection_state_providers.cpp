#include "providers/connection_state_providers.h"

#include "providers/irc_provider.h"
#include "providers/messages_provider.h"
#include "providers/user_actions.h"
#include "services/irc/irc_service.h"
#include "utils/time_source.h"

#include <utility>

// --- conversations --------------------------------------------------------------

ChannelsNotifier::ChannelsNotifier(IRCService& irc)
    : _irc(&irc)
{
    // Dies with this holder; the engine outlives it anyway.
    irc.conversations().addChangeListener([this](const ConversationChange& change) { _onChange(change); }, this);
    irc.conversations().addBatchEndListener([this] { _onBatchEnd(); }, this);
}

const ChannelsNotifier::Map& ChannelsNotifier::state() const
{
    return _irc->conversations().conversations();
}

void ChannelsNotifier::updateChannels()
{
    emit changed();
}

void ChannelsNotifier::_onChange(const ConversationChange& change)
{
    using Kind = ConversationChange::Kind;
    switch (change.kind) {
    case Kind::MessageAppended:
    case Kind::MessageReplaced:
    case Kind::MessageRemoved:
    case Kind::MessagesReset:
        return;
    default:
        break;
    }
    // A list of members or bans taken in one batch is told once; a
    // conversation coming or going, its topic, modes or pins at once.
    const bool listEntry = change.kind == Kind::MemberAdded || change.kind == Kind::MemberRemoved
        || change.kind == Kind::MemberChanged || change.kind == Kind::MemberRenamed
        || change.kind == Kind::MembersReset || change.kind == Kind::BansChanged;
    if (listEntry && _irc->conversations().inBatch()) {
        if (!_owedSet.contains(change.key)) {
            _owedSet.insert(change.key);
            _owed << change.key;
        }
        return;
    }
    emit channelChanged(change.key);
    emit changed();
}

void ChannelsNotifier::_onBatchEnd()
{
    if (_owed.isEmpty())
        return;
    const QStringList owed = std::exchange(_owed, {});
    _owedSet.clear();
    for (const QString& key : owed)
        emit channelChanged(key);
    emit changed();
}

std::unique_ptr<ChannelsNotifier> createChannelsNotifier(ProviderScope& scope)
{
    return std::make_unique<ChannelsNotifier>(scope.read(ircServiceProvider));
}

// --- connection flag --------------------------------------------------------------

ConnectionStatusNotifier::ConnectionStatusNotifier(ProviderScope& scope, IRCService& irc)
    : Notifier<bool>(irc.isConnected())
    , _scope(scope)
{
    irc.addConnectionListener([this] { _onConnected(); }, this);
    irc.addDisconnectionListener([this] { _onDisconnected(); }, this);
}

void ConnectionStatusNotifier::_onConnected()
{
    if (!_state)
        set(true);
    // A new connection may hold different history: forget what was asked.
    _scope.read(messagesProvider).resetHistoryState();
}

void ConnectionStatusNotifier::_onDisconnected()
{
    if (_state)
        set(false);
    _radio->stop();
    _radio->setPlaying(false);
}

std::unique_ptr<ConnectionStatusNotifier> createConnectionStatusNotifier(ProviderScope& scope)
{
    return std::make_unique<ConnectionStatusNotifier>(scope, scope.read(ircServiceProvider));
}

// --- unread counts --------------------------------------------------------------

void UnreadMessagesNotifier::incrementUnread(const QString& conversation)
{
    const QString key = conversation.toLower();
    _state[key] += 1; // absent counts as 0
    emit conversationChanged(key);
    emit changed();
}

void UnreadMessagesNotifier::markAsRead(const QString& conversation)
{
    const QString key = conversation.toLower();
    if (_state.remove(key)) {
        emit conversationChanged(key);
        emit changed();
    }
}

// --- typing marks -----------------------------------------------------------------

TypingIndicatorNotifier::TypingIndicatorNotifier(TimeSource& time)
    : _time(time)
{
}

TypingIndicatorNotifier::~TypingIndicatorNotifier() = default;

void TypingIndicatorNotifier::setTyping(const QString& conversation, const std::optional<QString>& nick)
{
    const QString key = conversation.toLower();
    auto timer = _timers.find(key);
    if (timer != _timers.end())
        timer->second->stop();

    _state.insert(key, nick);

    if (nick) {
        _expiringNick.insert(key, *nick);
        if (timer == _timers.end()) {
            auto made = _time.createTimer();
            made->setSingleShot(true);
            // Set once: the nick to expire is looked up when it fires.
            made->setCallback([this, key] {
                const auto it = _state.constFind(key);
                if (it == _state.cend() || *it != _expiringNick.value(key))
                    return;
                _state.insert(key, std::nullopt);
                emit conversationChanged(key);
                emit changed();
            });
            timer = _timers.emplace(key, std::move(made)).first;
        }
        timer->second->start(kTypingExpiryMs);
    }
    emit conversationChanged(key);
    emit changed();
}

// --- lag ------------------------------------------------------------------------------

void LagNotifier::updateLag(qint64 ms)
{
    set(ms == 0 ? std::nullopt : std::optional<qint64>(ms));
}

// --- WHOIS answers -------------------------------------------------------------------

WhoisNotifier::WhoisNotifier(IRCService* irc)
    : _irc(irc)
{
    if (_irc)
        _irc->addWhoisListener([this](const WhoisInfo& info) { _onWhoisReceived(info); }, this);
}

void WhoisNotifier::requestWhois(const QString& nick)
{
    if (!_irc)
        return;
    if (const auto cached = _irc->getWhoisInfo(nick)) {
        _onWhoisReceived(*cached);
        return;
    }
    user_actions::requestWhoisRecord(*_irc, nick);
}

void WhoisNotifier::_onWhoisReceived(const WhoisInfo& info)
{
    _state.insert(info.nick().toLower(), info);
    // Checked once per quarter of the bound, so an answer costs O(1)
    // amortised.
    if (_irc && _state.size() > IRCService::kMaxWhoisAnswers + IRCService::kMaxWhoisAnswers / 4) {
        for (auto it = _state.begin(); it != _state.end();) {
            if (_irc->getWhoisInfo(it.key()))
                ++it;
            else
                it = _state.erase(it);
        }
    }
    emit changed();
}

std::unique_ptr<WhoisNotifier> createWhoisNotifier(ProviderScope& scope)
{
    return std::make_unique<WhoisNotifier>(&scope.read(ircServiceProvider));
}
