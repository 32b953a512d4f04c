#pragma once

#include "app_export.h"
#include "providers/provider_scope.h"
#include "screens/moderation/results/result_windows.h"
#include "screens/moderation/whois/whois_window.h"
#include "shell/requests/shell_router.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The moderation views of the chat screen: while this layer is up, the
// screen's user menu, WHOIS, NAMES, LIST and WHO windows, channel browser,
// channel settings menu, channel modes, ban list and private-history
// confirmation open here (the shell routes their requests here).
// It lives exactly as long as the chat screen that holds it, so what it
// waits for (a WHOIS, LIST or WHO answer) ends with the screen.
class APP_EXPORT ModerationLayerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The WHOIS waits of this screen.
    Q_PROPERTY(WhoisWindow* whois READ whois CONSTANT)
    // The NAMES, LIST and WHO windows of this screen and their waits.
    Q_PROPERTY(ResultWindows* results READ results CONSTANT)
public:
    explicit ModerationLayerState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);
    ~ModerationLayerState() override;

    Q_INVOKABLE bool showUserContextMenu(const QString& nick);
    Q_INVOKABLE bool showWhoisResults(const QString& nick);
    Q_INVOKABLE bool openBanList(const QString& channel);
    Q_INVOKABLE bool openClearPrivateHistory(const QString& nick);
    bool showNamesResults(const QString& channel);
    bool showListResults(const std::optional<QString>& pattern);
    bool showWhoResults(const QString& target);
    Q_INVOKABLE bool openChannelList();
    Q_INVOKABLE bool openChannelModes(const QString& channel);
    Q_INVOKABLE bool showChannelSettingsMenu(const QString& channel);

    ProviderScope& scope() const { return _scope; }
    WhoisWindow* whois() const { return _whois; }
    ResultWindows* results() const { return _results; }

signals:
    // What the layer's QML opens.
    void userMenuRequested(const QString& nick);
    void whoisRequested(const QString& nick);
    void banListRequested(const QString& channel);
    void clearPrivateHistoryRequested(const QString& nick);
    void channelListRequested();
    void channelModesRequested(const QString& channel);
    void channelSettingsMenuRequested(const QString& channel);

private:
    ProviderScope& _scope;
    shell::Router& _shell;
    WhoisWindow* _whois;
    ResultWindows* _results;
};
