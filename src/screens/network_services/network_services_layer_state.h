#pragma once

#include "app_export.h"
#include "screens/network_services/identify/nick_identify_flow.h"
#include "services/network_services_tools.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class ProviderScope;

// The network-service views of the chat screen: while this layer is up, the
// identify and registration dialogs, the services menus, the vhost and
// channel-registration forms, the multi-room dialog, the nick recovery, the
// moderation templates and the channel insights open here (the network-
// service tools hand their requests to it). It lives exactly as long as the
// chat screen that holds it, and so does what it keeps of the nick service
// (whether the identify dialog opened by itself, whether the nick was
// identified).
class APP_EXPORT NetworkServicesLayerState : public QObject, public NetworkServicesViews {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(NickIdentifyFlow* nickIdentify READ nickIdentify CONSTANT)
public:
    explicit NetworkServicesLayerState(QObject* parent = nullptr);
    explicit NetworkServicesLayerState(ProviderScope& scope, QObject* parent = nullptr);
    ~NetworkServicesLayerState() override;

    Q_INVOKABLE bool showNickIdentifyDialog() override;
    Q_INVOKABLE bool showNickRegistrationDialog() override;
    Q_INVOKABLE bool showServicesMenu() override;
    Q_INVOKABLE bool showAdvancedSettingsDialog() override;
    Q_INVOKABLE bool showVirtualIPDialog() override;
    Q_INVOKABLE bool showChannelRegistrationDialog() override;
    Q_INVOKABLE bool showRecoverNickDialog() override;
    Q_INVOKABLE bool showModerationTemplatesDialog(const QString& channel) override;
    Q_INVOKABLE bool showChannelInsightsDialog(const QString& channel) override;
    Q_INVOKABLE bool showMultisalaDialog(const QString& channel) override;
    void noticeIncomingMessage(const IRCMessage& message) override;
    bool takeIncomingMessage(const IRCMessage& message) override;
    void connected() override;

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
    NetworkServicesTools& _tools;
    NickIdentifyFlow* _nickIdentify;
};
