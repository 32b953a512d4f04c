#pragma once

#include "app_export.h"
#include "screens/moderation/results/result_windows.h"
#include "screens/moderation/whois/whois_window.h"
#include "services/moderation_tools.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class ProviderScope;

// The moderation views of the chat screen: while this layer is up, the
// screen's user menu, WHOIS, NAMES, LIST and WHO windows, channel browser,
// channel settings menu, channel modes, ban list and private-history
// confirmation open here (the moderation tools hand their requests to it).
// It lives exactly as long as the chat screen that holds it, so what it
// waits for (a WHOIS, LIST or WHO answer) ends with the screen.
class APP_EXPORT ModerationLayerState : public QObject, public ModerationViews {
    Q_OBJECT
    QML_ELEMENT
    // The WHOIS waits of this screen.
    Q_PROPERTY(WhoisWindow* whois READ whois CONSTANT)
    // The NAMES, LIST and WHO windows of this screen and their waits.
    Q_PROPERTY(ResultWindows* results READ results CONSTANT)
public:
    explicit ModerationLayerState(QObject* parent = nullptr);
    explicit ModerationLayerState(ProviderScope& scope, QObject* parent = nullptr);
    ~ModerationLayerState() override;

    Q_INVOKABLE bool showUserContextMenu(const QString& nick) override;
    Q_INVOKABLE bool showWhoisResults(const QString& nick) override;
    Q_INVOKABLE bool openBanList(const QString& channel) override;
    Q_INVOKABLE bool openClearPrivateHistory(const QString& nick) override;
    bool showNamesResults(const QString& channel) override;
    bool showListResults(const std::optional<QString>& pattern) override;
    bool showWhoResults(const QString& target) override;
    Q_INVOKABLE bool openChannelList() override;
    Q_INVOKABLE bool openChannelModes(const QString& channel) override;
    Q_INVOKABLE bool showChannelSettingsMenu(const QString& channel) override;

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
    ModerationTools& _tools;
    WhoisWindow* _whois;
    ResultWindows* _results;
};
