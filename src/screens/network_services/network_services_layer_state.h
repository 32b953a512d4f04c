#pragma once

#include "app_export.h"
#include "providers/provider_scope.h"
#include "screens/network_services/identify/nick_identify_flow.h"
#include "shell/requests/shell_router.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class IRCMessage;

// The network-service views of the chat screen: while this layer is up, the
// identify and registration dialogs, the services menus, the vhost and
// channel-registration forms, the multi-room dialog, the nick recovery, the
// moderation templates and the channel insights open here (the shell routes
// their requests and the received lines' hooks here). It lives exactly as long as the
// chat screen that holds it, and so does what it keeps of the nick service
// (whether the identify dialog opened by itself, whether the nick was
// identified).
class APP_EXPORT NetworkServicesLayerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(NickIdentifyFlow* nickIdentify READ nickIdentify CONSTANT)
public:
    explicit NetworkServicesLayerState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);
    ~NetworkServicesLayerState() override;

    Q_INVOKABLE bool showNickIdentifyDialog();
    Q_INVOKABLE bool showNickRegistrationDialog();
    Q_INVOKABLE bool showServicesMenu();
    Q_INVOKABLE bool showAdvancedSettingsDialog();
    Q_INVOKABLE bool showVirtualIPDialog();
    Q_INVOKABLE bool showChannelRegistrationDialog();
    Q_INVOKABLE bool showRecoverNickDialog();
    Q_INVOKABLE bool showModerationTemplatesDialog(const QString& channel);
    Q_INVOKABLE bool showChannelInsightsDialog(const QString& channel);
    Q_INVOKABLE bool showMultisalaDialog(const QString& channel);
    void noticeIncomingMessage(const IRCMessage& message);
    bool takeIncomingMessage(const IRCMessage& message);
    void connected();

    ProviderScope& scope() const { return _scope; }
    NickIdentifyFlow* nickIdentify() const { return _nickIdentify; }

signals:
    // What the layer's QML opens.
    void nickIdentifyDialogRequested();
    void nickRegistrationDialogRequested();
    void servicesMenuRequested();
    void advancedSettingsRequested();
    void virtualIPDialogRequested();
    void channelRegistrationDialogRequested();
    void recoverNickDialogRequested();
    void moderationTemplatesRequested(const QString& channel);
    void channelInsightsRequested(const QString& channel);
    void multisalaDialogRequested(const QString& channel);
    // What the layer asks of the chat screen.
    void snackBarRequested(const QString& text, int durationMs, const QString& icon, const QString& color);

private:
    ProviderScope& _scope;
    shell::Router& _shell;
    NickIdentifyFlow* _nickIdentify;
};
