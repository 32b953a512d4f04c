#pragma once

#include "app_export.h"
#include "providers/connection_state_providers.h"
#include "providers/conversation_list_model.h"
#include "providers/message_list_model.h"
#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"

#include <QObject>
#include <QString>
#include <QStringListModel>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class QJSEngine;
class QQmlEngine;

// The screens' window onto the root scope: the running session's flags and
// the message, conversation and debug-log lists as models. One per scope,
// owned by it (never by a QML engine); every QML engine of the process sees
// the same one.
class APP_EXPORT AppState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool connected READ connected NOTIFY connectedChanged)
    // Milliseconds of the last lag reading; undefined while none is known.
    Q_PROPERTY(QVariant lag READ lag NOTIFY lagChanged)
    // "" while no conversation is on screen.
    Q_PROPERTY(QString currentChannel READ currentChannel NOTIFY currentChannelChanged)
    // "" while the own nick is unknown.
    Q_PROPERTY(QString currentNickname READ currentNickname NOTIFY currentNicknameChanged)
    Q_PROPERTY(MessageListModel* messages READ messages CONSTANT)
    Q_PROPERTY(ConversationListModel* conversations READ conversations CONSTANT)
    Q_PROPERTY(QStringListModel* debugLog READ debugLog CONSTANT)

public:
    explicit AppState(ProviderScope& scope, QObject* parent = nullptr);
    ~AppState() override;

    // The QML engine's way in: the root scope's instance (starting the
    // process when nothing has yet), kept in C++ hands.
    static AppState* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    bool connected() const { return _connected; }
    QVariant lag() const;
    QString currentChannel() const { return _currentChannel; }
    QString currentNickname() const { return _currentNickname; }
    MessageListModel* messages() const { return _messages; }
    ConversationListModel* conversations() const { return _conversations; }
    QStringListModel* debugLog() const { return _debugLog; }

    // Clears the conversation's unread count.
    Q_INVOKABLE void markAsRead(const QString& conversation);
    // Puts the conversation on screen; "" leaves none on screen.
    Q_INVOKABLE void setCurrentChannel(const QString& name);

signals:
    void connectedChanged();
    void lagChanged();
    void currentChannelChanged();
    void currentNicknameChanged();

private:
    void _syncConnected();
    void _syncLag();
    void _syncCurrentChannel();
    void _syncCurrentNickname();
    void _syncDebugLog();

    ProviderScope& _scope;
    ConnectionStatusNotifier& _connection;
    LagNotifier& _lagEntry;
    Notifier<std::optional<QString>>& _currentChannelEntry;
    Notifier<std::optional<QString>>& _currentNicknameEntry;
    UnreadMessagesNotifier& _unread;
    DebugLogNotifier& _debugLogEntry;

    bool _connected = false;
    std::optional<qint64> _lag;
    QString _currentChannel;
    QString _currentNickname;
    MessageListModel* _messages = nullptr;
    ConversationListModel* _conversations = nullptr;
    QStringListModel* _debugLog = nullptr;
};

APP_EXPORT std::unique_ptr<AppState> createAppState(ProviderScope& scope);

inline const Provider<AppState> appStateProvider {
    "appStateProvider",
    createAppState,
};
