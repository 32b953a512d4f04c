#pragma once

// The moderation and network-service windows the chat screen's panels open:
// the user menu, the channel settings sheet, the multi-room dialog, the
// channel insights and moderation templates, and the own-nick recovery.
// Each opens its view and sends nothing. Until those windows exist a silent
// stand-in only records what it was asked.

#include "app_export.h"
#include "providers/provider_scope.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class APP_EXPORT ModerationActions : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Each returns whether a window opened; false tells the caller to say
    // that the feature is not available yet.
    virtual bool showUserContextMenu(const QString& nick) = 0;
    virtual bool showChannelSettingsMenu(const QString& channel) = 0;
    // `channel` is empty without a current conversation.
    virtual bool showMultisalaDialog(const QString& channel) = 0;
    virtual bool showChannelInsightsDialog(const QString& channel) = 0;
    virtual bool showModerationTemplatesDialog(const QString& channel) = 0;
    virtual bool showRecoverNickDialog() = 0;
};

// Opens nothing; records each request as "<operation> <argument>".
class APP_EXPORT ModerationActionsStandIn final : public ModerationActions {
    Q_OBJECT
public:
    using ModerationActions::ModerationActions;

    bool showUserContextMenu(const QString& nick) override { return _record(QStringLiteral("userContextMenu"), nick); }
    bool showChannelSettingsMenu(const QString& channel) override
    {
        return _record(QStringLiteral("channelSettingsMenu"), channel);
    }
    bool showMultisalaDialog(const QString& channel) override { return _record(QStringLiteral("multisala"), channel); }
    bool showChannelInsightsDialog(const QString& channel) override
    {
        return _record(QStringLiteral("channelInsights"), channel);
    }
    bool showModerationTemplatesDialog(const QString& channel) override
    {
        return _record(QStringLiteral("moderationTemplates"), channel);
    }
    bool showRecoverNickDialog() override { return _record(QStringLiteral("recoverNick"), QString()); }

    const QStringList& requests() const { return _requests; }

private:
    bool _record(const QString& operation, const QString& argument)
    {
        _requests << (argument.isEmpty() ? operation : operation + QLatin1Char(' ') + argument);
        return false;
    }
    QStringList _requests;
};

inline const Provider<ModerationActions> moderationActionsProvider {
    "moderationActionsProvider",
    [](ProviderScope&) -> std::unique_ptr<ModerationActions> { return std::make_unique<ModerationActionsStandIn>(); },
};
