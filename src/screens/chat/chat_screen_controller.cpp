#include "screens/chat/chat_screen_controller.h"

#include "providers/irc_provider.h"
#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "qml/app_state.h"
#include "qml/my_app.h"
#include "services/irc/irc_service.h"
#include "utils/time_source.h"

ChatScreenState::ChatScreenState(QObject* parent)
    : ChatScreenState(ProviderScope::root() ? *ProviderScope::root() : MyApp::startProcess(), parent)
{
}

ChatScreenState::ChatScreenState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
    , _irc(scope.read(ircServiceProvider))
{
    _messages.setSourceModel(scope.read(appStateProvider).messages());
    connect(&scope.read(currentChannelProvider), &NotifierBase::changed, this, &ChatScreenState::_syncConversation);
    _syncConversation();
}

ChatScreenState::~ChatScreenState() = default;

void ChatScreenState::_syncConversation()
{
    const QString name = _scope.read(currentChannelProvider).state().value_or(QString());
    if (name == _conversation)
        return;
    _conversation = name;
    _messages.setConversation(name);
    emit conversationChanged();
}

void ChatScreenState::start()
{
    if (_started)
        return;
    _started = true;
    _scope.time().singleShot(kJoinDelayMs, this, [this] { _join(); });
}

void ChatScreenState::_join()
{
    // A private conversation is nothing to join.
    if (!_conversation.startsWith(u'#'))
        return;
    ++_joinsStarted;
    _irc.joinChannel(_conversation);
}

bool ChatScreenState::send(const QString& text)
{
    if (_conversation.isEmpty() || text.trimmed().isEmpty())
        return false;
    if (_conversation.startsWith(u'#'))
        return _irc.sendMessage(_conversation, text);
    return _irc.sendPrivateMessage(_conversation, text);
}
