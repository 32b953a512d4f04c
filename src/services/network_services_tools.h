#pragma once

#include "app_export.h"

#include <QObject>
#include <QString>

class IRCMessage;

// What the chat screen, its menus, its side panels and its message rows ask
// of the network-service tools (the nick service, the host service, channel
// registration, the multi-room dialog, the own-nick recovery, the moderation
// templates and the channel insights). They open in the chat screen's
// network-service views while a screen has them in place; each returns
// whether it opened something.
class NetworkServicesViews;

class APP_EXPORT NetworkServicesTools : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // "Identificar Nick".
    bool showNickIdentifyDialog();
    // "Registro de Nick".
    bool showNickRegistrationDialog();
    // "Servicios" and "Ajustes Avanzados" of the main menu.
    bool showServicesMenu();
    bool showAdvancedSettingsDialog();
    // "Solicitar IP Virtual" and "Registro de Canal", each behind the nick
    // service's status gate.
    bool showVirtualIPDialog();
    bool showChannelRegistrationDialog();
    // The options sheet's entries.
    bool showRecoverNickDialog();
    bool showModerationTemplatesDialog(const QString& channel);
    bool showChannelInsightsDialog(const QString& channel);
    // "Unirse multisala"; `channel` is empty without a current conversation.
    bool showMultisalaDialog(const QString& channel);

    // The chat screen's hooks for every received line that is not blocked:
    // first before its conversation is made recent (a notice of the nick
    // service may open the identify dialog), then after it, before it is
    // counted or notified; the second is true when the line must be neither
    // (a line of the nick service's conversation once the own nick is
    // identified). False without views.
    void noticeIncomingMessage(const IRCMessage& message);
    bool takeIncomingMessage(const IRCMessage& message);
    // After each connect, once NICK and USER went out.
    void connected();

    // `views` must call clearViews before it goes.
    void setViews(NetworkServicesViews* views) { _views = views; }
    void clearViews(NetworkServicesViews* views)
    {
        if (_views == views)
            _views = nullptr;
    }
    NetworkServicesViews* views() const { return _views; }

private:
    NetworkServicesViews* _views = nullptr;
};

class APP_EXPORT NetworkServicesViews {
public:
    virtual ~NetworkServicesViews() = default;
    virtual bool showNickIdentifyDialog() = 0;
    virtual bool showNickRegistrationDialog() = 0;
    virtual bool showServicesMenu() = 0;
    virtual bool showAdvancedSettingsDialog() = 0;
    virtual bool showVirtualIPDialog() = 0;
    virtual bool showChannelRegistrationDialog() = 0;
    virtual bool showRecoverNickDialog() = 0;
    virtual bool showModerationTemplatesDialog(const QString& channel) = 0;
    virtual bool showChannelInsightsDialog(const QString& channel) = 0;
    virtual bool showMultisalaDialog(const QString& channel) = 0;
    virtual void noticeIncomingMessage(const IRCMessage& message) = 0;
    virtual bool takeIncomingMessage(const IRCMessage& message) = 0;
    virtual void connected() = 0;
};
