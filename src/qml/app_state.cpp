/*
 * Mirrors the root scope's connection, lag, channel, nick and debug-log entries for QML. The
 * constructor copies each entry's value and then connects its changed signal to a _sync method,
 * which refreshes the copy and emits the property's signal only on a real difference. Writes go
 * the other way: setCurrentChannel() changes the entry, and the copy follows through
 * _syncCurrentChannel().
 */
#include "qml/app_state.h"

#include "providers/messages_provider.h"
#include "qml/my_app.h"

#include <QJSEngine>
#include <QQmlEngine>

AppState::AppState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
    , _connection(scope.read(connectionStatusProvider))
    , _lagEntry(scope.read(lagProvider))
    , _currentChannelEntry(scope.read(currentChannelProvider))
    , _currentNicknameEntry(scope.read(currentNicknameProvider))
    , _unread(scope.read(unreadMessagesProvider))
    , _debugLogEntry(scope.read(debugLogProvider))
{
    _messages = new MessageListModel(scope.read(messagesProvider), this);
    _conversations = new ConversationListModel(scope, this);
    _debugLog = new QStringListModel(this);

    // The copies are filled before the connections are made, so the getters are right from the
    // start and no signal is needed for the first values.
    _connected = _connection.state();
    _lag = _lagEntry.state();
    _currentChannel = _currentChannelEntry.state().value_or(QString());
    _currentNickname = _currentNicknameEntry.state().value_or(QString());
    _debugLog->setStringList(_debugLogEntry.state());

    connect(&_connection, &NotifierBase::changed, this, &AppState::_syncConnected);
    connect(&_lagEntry, &NotifierBase::changed, this, &AppState::_syncLag);
    connect(&_currentChannelEntry, &NotifierBase::changed, this, &AppState::_syncCurrentChannel);
    connect(&_currentNicknameEntry, &NotifierBase::changed, this, &AppState::_syncCurrentNickname);
    connect(&_debugLogEntry, &NotifierBase::changed, this, &AppState::_syncDebugLog);
}

AppState::~AppState() = default;

AppState* AppState::create(QQmlEngine* qmlEngine, QJSEngine* jsEngine)
{
    Q_UNUSED(qmlEngine);
    Q_UNUSED(jsEngine);
    // An installed root scope is used as it stands; the process is started only when there is
    // none.
    ProviderScope* scope = ProviderScope::root();
    AppState* state = &(scope ? *scope : MyApp::startProcess()).read(appStateProvider);
    // The scope ends it; no engine may collect it.
    QJSEngine::setObjectOwnership(state, QJSEngine::CppOwnership);
    return state;
}

QVariant AppState::lag() const
{
    // A reading of 0 is still passed on as 0; only nullopt becomes the invalid QVariant that QML
    // sees as undefined.
    return _lag ? QVariant::fromValue(*_lag) : QVariant();
}

void AppState::markAsRead(const QString& conversation)
{
    _unread.markAsRead(conversation);
}

void AppState::setCurrentChannel(const QString& name)
{
    // The entry holds nullopt, not an empty string, for no conversation.
    std::optional<QString> value;
    if (!name.isEmpty())
        value = name;
    if (_currentChannelEntry.state() == value)
        return;
    _currentChannelEntry.set(value);
}

void AppState::_syncConnected()
{
    if (_connected == _connection.state())
        return;
    // Stored before the signal goes out, because QML reads the getter again while handling it.
    _connected = _connection.state();
    emit connectedChanged();
}

void AppState::_syncLag()
{
    if (_lag == _lagEntry.state())
        return;
    _lag = _lagEntry.state();
    emit lagChanged();
}

void AppState::_syncCurrentChannel()
{
    // nullopt and "" both become "", so a change from one to the other emits nothing.
    const QString value = _currentChannelEntry.state().value_or(QString());
    if (value == _currentChannel)
        return;
    _currentChannel = value;
    emit currentChannelChanged();
}

void AppState::_syncCurrentNickname()
{
    const QString value = _currentNicknameEntry.state().value_or(QString());
    if (value == _currentNickname)
        return;
    _currentNickname = value;
    emit currentNicknameChanged();
}

void AppState::_syncDebugLog()
{
    // The log grows by one line at the end and loses its oldest at the cap:
    // move only those rows when that is what happened.
    const QStringList& fresh = _debugLogEntry.state();
    const QStringList held = _debugLog->stringList();
    // How many old rows must go if exactly one line was added: held a, b, c and fresh b, c, d give
    // 3 + 1 - 3 = 1. The test below then matches b with held.at(1) and c with held's last. When
    // dropped equals held.size(), fresh has a single line and nothing to compare, and the short
    // circuit keeps both at() calls in range.
    const qsizetype dropped = held.size() + 1 - fresh.size();
    const bool appendedOne = !fresh.isEmpty() && dropped >= 0 && dropped <= held.size()
        && (held.size() == dropped || (fresh.first() == held.at(dropped) && fresh.at(fresh.size() - 2) == held.last()));
    if (!appendedOne) {
        if (held != fresh)
            _debugLog->setStringList(fresh);
        return;
    }
    if (dropped > 0)
        _debugLog->removeRows(0, int(dropped));
    // Counted after the removal: in the example two rows are left, so the new line goes to row 2.
    const int row = _debugLog->rowCount();
    // insertRows() adds an empty row, which setData() then fills.
    _debugLog->insertRows(row, 1);
    _debugLog->setData(_debugLog->index(row), fresh.last());
}

std::unique_ptr<AppState> createAppState(ProviderScope& scope)
{
    return std::make_unique<AppState>(scope);
}
