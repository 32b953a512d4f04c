#pragma once

// What the composer's slash commands ask of engine operations, result
// windows and translation commands that are not built yet: channel
// moderation (kick, bans, modes, topic), the operator commands and their
// result window, the WHO, LIST and NAMES windows, and the translation words.
// Each operation returns whether it acted. For the channel moderation,
// false means that nothing was written (no connection, or an argument that
// is not one word) and the command says so; for the rest, that the feature
// is not available yet.
//
// ComposerOperationsStandIn hands the channel moderation and the operator
// commands to the engine, the WHO, LIST and NAMES windows to the moderation
// tools and the operator results window to the operator tools. The
// translation words stand in until their feature is built: they write nothing,
// open nothing, record what they were asked and act on nothing.

#include "app_export.h"
#include "providers/irc_provider.h"
#include "providers/provider_scope.h"
#include "screens/chat/common/chat_stand_ins.h"
#include "shell/requests/shell_router.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class APP_EXPORT ComposerOperations {
public:
    virtual ~ComposerOperations() = default;

    // Channel moderation on `channel` (as the conversation is named).
    virtual bool kickUser(const QString& channel, const QString& nick, const std::optional<QString>& reason) = 0;
    virtual bool banUser(const QString& channel, const QString& nick) = 0;
    virtual bool unbanUser(const QString& channel, const QString& nick) = 0;
    virtual bool setChannelMode(const QString& channel, const QString& modes, const std::optional<QString>& target) = 0;
    virtual bool setChannelTopic(const QString& channel, const QString& topic) = 0;

    // Operator commands; their answers are collected by the engine.
    virtual bool oper(const QString& name, const QString& password) = 0;
    virtual bool linksCommand() = 0;
    virtual bool mapCommand() = 0;
    virtual bool statsCommand(const QString& type) = 0;
    virtual bool traceTarget(const QString& target) = 0;
    virtual bool versionCommand() = 0;
    virtual bool adminCommand() = 0;
    virtual bool lusersCommand() = 0;
    virtual bool rehashServer() = 0;

    // Result windows, opened after their request went out.
    virtual bool showWhoResultsWindow(const QString& target) = 0;
    virtual bool showListResultsWindow(const std::optional<QString>& pattern) = 0;
    virtual bool showNamesResultsWindow(const QString& channel) = 0;
    virtual bool showIRCOpResultsWindow(const QString& title) = 0;

    // "traducir", "tradstatus", "tradtest", "tradeclear" and "t" with the
    // argument pieces as typed.
    virtual bool translationCommand(const QString& word, const QStringList& arguments) = 0;
};

class APP_EXPORT ComposerOperationsStandIn final : public RecordingStandIn, public ComposerOperations {
    Q_OBJECT
public:
    ComposerOperationsStandIn(IRCService& engine, shell::Router& shell, QObject* parent = nullptr)
        : RecordingStandIn(parent)
        , _engine(engine)
        , _shell(shell)
    {
    }

    bool kickUser(const QString& channel, const QString& nick, const std::optional<QString>& reason) override;
    bool banUser(const QString& channel, const QString& nick) override;
    bool unbanUser(const QString& channel, const QString& nick) override;
    bool setChannelMode(const QString& channel, const QString& modes, const std::optional<QString>& target) override;
    bool setChannelTopic(const QString& channel, const QString& topic) override;
    bool oper(const QString& name, const QString& password) override;
    bool linksCommand() override;
    bool mapCommand() override;
    bool statsCommand(const QString& type) override;
    bool traceTarget(const QString& target) override;
    bool versionCommand() override;
    bool adminCommand() override;
    bool lusersCommand() override;
    bool rehashServer() override;
    bool showWhoResultsWindow(const QString& target) override;
    bool showListResultsWindow(const std::optional<QString>& pattern) override;
    bool showNamesResultsWindow(const QString& channel) override;
    bool showIRCOpResultsWindow(const QString& title) override;
    bool translationCommand(const QString& word, const QStringList& arguments) override;

private:
    bool _refuse(const QString& operation, const QStringList& arguments = {});
    IRCService& _engine;
    shell::Router& _shell;
};

// A QObject holder, so that the scope can own whichever implementation.
class APP_EXPORT ComposerOperationsHolder : public QObject {
    Q_OBJECT
public:
    explicit ComposerOperationsHolder(std::unique_ptr<ComposerOperations> operations)
        : _operations(std::move(operations))
    {
    }
    ComposerOperations& operations() const { return *_operations; }

private:
    std::unique_ptr<ComposerOperations> _operations;
};

APP_EXPORT inline const Provider<ComposerOperationsHolder> composerOperationsProvider {
    "composerOperationsProvider",
    [](ProviderScope& scope) {
        return std::make_unique<ComposerOperationsHolder>(
            std::make_unique<ComposerOperationsStandIn>(scope.read(ircServiceProvider),
                                                        scope.read(shellRouterProvider)));
    },
};
