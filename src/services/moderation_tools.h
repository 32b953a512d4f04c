#pragma once

#include "app_export.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class IRCService;

// What the chat screen asks of the moderation and network-service tools: the
// ignore list, the WHOIS result window, the channel dialogs, the clearing of
// one private history, and the windows the side panels open (the user menu,
// the channel settings, the multi-room dialog, the channel insights and
// moderation templates, the own-nick recovery). Each operation returns
// whether it acted, so that the screen can tell the user when a tool is not
// there yet.
//
// ScreenModerationTools records what it was asked. Its ignore and unignore
// go to the engine (false when nothing was written); the user menu, the
// WHOIS, NAMES, LIST and WHO windows, the channel browser, the channel
// settings menu, the channel modes, the ban list and the private-history
// confirmation go to the chat screen's moderation views while a screen has
// them in place (false without one); the multi-room dialog, the insights,
// the templates and the nick recovery go to the network-service tools.
class ModerationViews;
class NetworkServicesTools;

class APP_EXPORT ModerationTools : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The engine's ignore list: the nick's lines are dropped, and the
    // server is told.
    virtual bool sendIgnore(const QString& nick) = 0;
    virtual bool sendUnignore(const QString& nick) = 0;
    // The WHOIS result window of a nick (the request itself is the caller's).
    virtual bool showWhoisResults(const QString& nick) = 0;
    // The NAMES window of a channel (the users held now), and the LIST and
    // WHO windows, which wait for the answer to a request already sent.
    virtual bool showNamesResults(const QString& channel) = 0;
    virtual bool showListResults(const std::optional<QString>& pattern) = 0;
    virtual bool showWhoResults(const QString& target) = 0;
    // The channel browser; it sends its own LIST.
    virtual bool openChannelList() = 0;
    // "Modos del canal" and "Lista de baneados" of a channel.
    virtual bool openChannelModes(const QString& channel) = 0;
    virtual bool openBanList(const QString& channel) = 0;
    // The confirmation "Borrar historial del privado" for a nick.
    virtual bool openClearPrivateHistory(const QString& nick) = 0;

    // The side panels' windows; each opens its view and sends nothing.
    virtual bool showUserContextMenu(const QString& nick) = 0;
    virtual bool showChannelSettingsMenu(const QString& channel) = 0;
    // `channel` is empty without a current conversation.
    virtual bool showMultisalaDialog(const QString& channel) = 0;
    virtual bool showChannelInsightsDialog(const QString& channel) = 0;
    virtual bool showModerationTemplatesDialog(const QString& channel) = 0;
    virtual bool showRecoverNickDialog() = 0;

    // The views that show the user menu, the WHOIS window, the ban list and
    // the private-history confirmation: the chat screen's, while it is up.
    // `views` must call clearViews before it goes.
    void setViews(ModerationViews* views) { _views = views; }
    void clearViews(ModerationViews* views)
    {
        if (_views == views)
            _views = nullptr;
    }
    ModerationViews* views() const { return _views; }

private:
    ModerationViews* _views = nullptr;
};

// What the chat screen's moderation views open. Each returns whether it
// opened something.
class APP_EXPORT ModerationViews {
public:
    virtual ~ModerationViews() = default;
    virtual bool showUserContextMenu(const QString& nick) = 0;
    // The WHOIS request was sent already; this waits for its answer.
    virtual bool showWhoisResults(const QString& nick) = 0;
    virtual bool openBanList(const QString& channel) = 0;
    virtual bool openClearPrivateHistory(const QString& nick) = 0;
    virtual bool showNamesResults(const QString& channel) = 0;
    virtual bool showListResults(const std::optional<QString>& pattern) = 0;
    virtual bool showWhoResults(const QString& target) = 0;
    virtual bool openChannelList() = 0;
    virtual bool openChannelModes(const QString& channel) = 0;
    virtual bool showChannelSettingsMenu(const QString& channel) = 0;
};

class APP_EXPORT ScreenModerationTools : public ModerationTools {
    Q_OBJECT
public:
    // Without an engine, ignore and unignore act on nothing either; without
    // network-service tools, their four operations open nothing.
    explicit ScreenModerationTools(IRCService* engine = nullptr, NetworkServicesTools* services = nullptr,
                                   QObject* parent = nullptr)
        : ModerationTools(parent)
        , _engine(engine)
        , _services(services)
    {
    }

    bool sendIgnore(const QString& nick) override;
    bool sendUnignore(const QString& nick) override;
    bool showWhoisResults(const QString& nick) override;
    bool showNamesResults(const QString& channel) override;
    bool showListResults(const std::optional<QString>& pattern) override;
    bool showWhoResults(const QString& target) override;
    bool openChannelList() override;
    bool openChannelModes(const QString& channel) override;
    bool openBanList(const QString& channel) override;
    bool openClearPrivateHistory(const QString& nick) override;
    bool showUserContextMenu(const QString& nick) override;
    bool showChannelSettingsMenu(const QString& channel) override;
    bool showMultisalaDialog(const QString& channel) override;
    bool showChannelInsightsDialog(const QString& channel) override;
    bool showModerationTemplatesDialog(const QString& channel) override;
    bool showRecoverNickDialog() override;

    // "operation argument" ("operation" alone without an argument), oldest
    // first.
    const QStringList& calls() const { return _calls; }

private:
    bool record(const QString& operation, const QString& argument)
    {
        _calls << (argument.isEmpty() ? operation : operation + QLatin1Char(' ') + argument);
        return false;
    }
    QStringList _calls;
    IRCService* _engine;
    NetworkServicesTools* _services;
};
