/*
 * Keeps the count of the user's own messages in step with the message store, and turns the use of
 * cards and the switch into signals or provider calls. The constructor connects to the store's row
 * signals, then one full count fills a flag per row; after that, inserts, removals and changes
 * adjust flags and total by the rows concerned. A reset or a new nick starts the count over. The
 * count's signal goes out only when the number differs.
 */
#include "screens/settings/settings_screen_state.h"

#include "providers/composer_preference_providers.h"
#include "providers/messages_provider.h"
#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "services/avatar_service.h"

#include <QGuiApplication>

SettingsScreenState::SettingsScreenState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
{
    MessagesNotifier& messages = scope.read(messagesProvider);
    // The new rows cannot be judged yet, so only their range is kept for rowsInserted below.
    connect(&messages, &MessagesNotifier::rowsAboutToBeInserted, this, [this](int first, int last) {
        _insertFirst = first;
        _insertLast = last;
    });
    connect(&messages, &MessagesNotifier::rowsInserted, this, [this] {
        // Without a range that fits the flags, everything is counted afresh.
        if (_insertFirst < 0 || _insertLast < _insertFirst || _insertFirst > _own.size()) {
            _recount();
            return;
        }
        const int before = _sent;
        // Ascending order keeps each insert position valid: rows 5 and 6 added to five flags go in
        // at 5, then at 6.
        for (int row = _insertFirst; row <= _insertLast; ++row) {
            const bool own = _isOwn(row);
            _own.insert(row, own);
            _sent += own ? 1 : 0;
        }
        _insertFirst = _insertLast = -1;
        if (_sent != before)
            emit sentCountChanged();
    });
    connect(&messages, &MessagesNotifier::rowsAboutToBeRemoved, this, [this](int first, int last) {
        if (first < 0 || last >= _own.size() || last < first)
            return;
        const int before = _sent;
        // The stored flags are used, not the messages: with flags 1, 1, 0, 1 and a total of 3,
        // removing rows 1 to 2 leaves 1, 1 and a total of 2.
        for (int row = first; row <= last; ++row)
            _sent -= _own.at(row) ? 1 : 0;
        _own.remove(first, last - first + 1);
        if (_sent != before)
            emit sentCountChanged();
    });
    connect(&messages, &MessagesNotifier::rowChanged, this, [this](int row) {
        if (row < 0 || row >= _own.size())
            return;
        const bool own = _isOwn(row);
        if (own == _own.at(row))
            return;
        _own[row] = own;
        _sent += own ? 1 : -1;
        emit sentCountChanged();
    });
    connect(&messages, &MessagesNotifier::resetDone, this, &SettingsScreenState::_recount);
    // Another nick counts other lines: once per nick change, not per line.
    connect(&scope.read(currentNicknameProvider), &NotifierBase::changed, this, &SettingsScreenState::_recount);
    connect(&scope.read(simpleModeProvider), &NotifierBase::changed, this, &SettingsScreenState::simpleModeChanged);
    // The cast gives null under a plain QCoreApplication, and the foreground hook is then left
    // out.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, &SettingsScreenState::handleApplicationState);
    _recount();
}

bool SettingsScreenState::simpleMode() const { return _scope.read(simpleModeProvider).state(); }

bool SettingsScreenState::_isOwn(int row) const
{
    const std::optional<QString>& nick = _scope.read(currentNicknameProvider).state();
    if (!nick)
        return false;
    const QList<IRCMessage>& list = _scope.read(messagesProvider).state();
    if (row < 0 || row >= list.size())
        return false;
    const IRCMessage& m = list.at(row);
    // The comparison is case-sensitive: lines of "ana" do not count for "Ana".
    return !m.isSystem() && m.nick() == *nick;
}

void SettingsScreenState::_recount()
{
    const int before = _sent;
    const qsizetype rows = _scope.read(messagesProvider).state().size();
    _own.clear();
    _own.reserve(rows);
    _sent = 0;
    for (int row = 0; row < rows; ++row) {
        const bool own = _isOwn(row);
        _own.append(own);
        _sent += own ? 1 : 0;
    }
    // Compared with the total from before the clearing, so a recount from 3 to 3 stays silent.
    if (_sent != before)
        emit sentCountChanged();
}

void SettingsScreenState::activate(const QString& key)
{
    const SettingsMenuModel::Card* card = SettingsMenuModel::card(key);
    if (!card || card->hasSwitch)
        return;
    if (key == QLatin1String("share"))
        emit shareRequested();
    else
        emit sectionRequested(card->key, card->title);
}

void SettingsScreenState::toggleSimpleMode(bool requested)
{
    Q_UNUSED(requested);
    _scope.read(simpleModeProvider).toggle();
}

void SettingsScreenState::handleApplicationState(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive)
        AvatarService::invalidateAllCache();
}
