#pragma once

#include "app_export.h"
#include "screens/moderation/whois/whois_window.h"
#include "services/moderation_tools.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class ProviderScope;

// The moderation views of the chat screen: while this layer is up, the
// screen's user menu, WHOIS window, ban list and private-history
// confirmation open here (the moderation tools hand their requests to it).
// It lives exactly as long as the chat screen that holds it, so what it
// waits for (a WHOIS answer) ends with the screen.
class APP_EXPORT ModerationLayerState : public QObject, public ModerationViews {
    Q_OBJECT
    QML_ELEMENT
    // The WHOIS waits of this screen.
    Q_PROPERTY(WhoisWindow* whois READ whois CONSTANT)
public:
    explicit ModerationLayerState(QObject* parent = nullptr);
    explicit ModerationLayerState(ProviderScope& scope, QObject* parent = nullptr);
    ~ModerationLayerState() override;

    Q_INVOKABLE bool showUserContextMenu(const QString& nick) override;
    Q_INVOKABLE bool showWhoisResults(const QString& nick) override;
    Q_INVOKABLE bool openBanList(const QString& channel) override;
    Q_INVOKABLE bool openClearPrivateHistory(const QString& nick) override;

    ProviderScope& scope() const { return _scope; }
    WhoisWindow* whois() const { return _whois; }

signals:
    // What the layer's QML opens.
    void userMenuRequested(const QString& nick);
    void whoisRequested(const QString& nick);
    void banListRequested(const QString& channel);
    void clearPrivateHistoryRequested(const QString& nick);

private:
    ProviderScope& _scope;
    ModerationTools& _tools;
    WhoisWindow* _whois;
};
