#pragma once

// A scope whose engine is fed IRC lines by hand (or talks to a scripted
// server), with the chat screen's two side panels over it.

#include "../../../providers/scope_fixture.h"
#include "config/deployment_settings.h"
#include "providers/messages_provider.h"
#include "providers/runtime_providers.h"
#include "screens/chat/sidebars/channel_tree_model.h"
#include "screens/chat/sidebars/chat_sidebars.h"
#include "screens/chat/sidebars/user_list_model.h"
#include "scripted_irc_server.h"
#include "services/irc/irc_service.h"
#include "test_env.h"

#include <QTest>

#include <memory>

struct SidebarFixture : ScopeFixture {
    std::unique_ptr<ChatSidebars> sidebars;

    // The engine knows `ownNick` (001) and so do the screens.
    explicit SidebarFixture(const QString& ownNick = QStringLiteral("yo"))
    {
        scope->read(messagesProvider); // the message store listens from here on
        if (!ownNick.isEmpty()) {
            feed({ QStringLiteral(":irc.test 001 %1 :Bienvenido").arg(ownNick) });
            scope->read(currentNicknameProvider).set(ownNick);
        }
    }

    void feed(const QStringList& lines)
    {
        for (const QString& line : lines)
            engine().handleIncomingLine(line);
    }

    ChatSidebars& panels()
    {
        if (!sidebars) {
            sidebars = std::make_unique<ChatSidebars>(*scope);
            // The stored entries the panels read load on the next turn.
            clock.fireDue();
        }
        return *sidebars;
    }
    ChannelTreeModel& tree() { return *panels().channelTree(); }
    UserListModel& users() { return *panels().userList(); }

    void setCurrent(const std::optional<QString>& conversation)
    {
        scope->read(currentChannelProvider).set(conversation);
    }
    QString current() { return scope->read(currentChannelProvider).state().value_or(QString()); }

    // Connects the engine to `server` as "yo" and registers.
    bool connectTo(ScriptedIrcServer& server)
    {
        if (!server.listen())
            return false;
        DeploymentSettings::setInstance(loopbackDeploymentSettings(server.address()));
        std::optional<std::optional<AsyncError>> result;
        engine().connect(server.host(), QStringLiteral("yo"), server.port(), false, std::nullopt,
                         [&](std::optional<AsyncError> e) { result = e; });
        if (!QTest::qWaitFor([&] { return result.has_value(); }, 5000) || result->has_value()
            || !server.waitForConnection())
            return false;
        server.send(QStringLiteral(":irc.test 001 yo :Bienvenido"));
        return QTest::qWaitFor([&] { return engine().isRegistered(); }, 5000);
    }

    // The lines the engine wrote to `server` up to now.
    static QStringList written(ScriptedIrcServer& server, IRCService& engine, const QString& mark)
    {
        engine.sendRaw(ScriptedIrcServer::kSyncPrefix + mark);
        if (!server.waitForSync(mark))
            return { QStringLiteral("<no sync>") };
        return server.texts();
    }
};

// One line per row: "[HEADING]", an entry's name, "(canales)" and
// "(privados)" for the close buttons, "(voz)" for the voice rooms.
inline QStringList describeTree(const QAbstractItemModel& model)
{
    QStringList rows;
    for (int i = 0; i < model.rowCount(); ++i) {
        const QModelIndex at = model.index(i, 0);
        const QString kind = at.data(ChannelTreeModel::KindRole).toString();
        if (kind == QLatin1String("section"))
            rows << QLatin1Char('[') + at.data(ChannelTreeModel::TitleRole).toString() + QLatin1Char(']');
        else if (kind == QLatin1String("entry"))
            rows << at.data(ChannelTreeModel::NameRole).toString();
        else if (kind == QLatin1String("closeChannels"))
            rows << QStringLiteral("(canales)");
        else if (kind == QLatin1String("closePrivates"))
            rows << QStringLiteral("(privados)");
        else
            rows << QStringLiteral("(voz)");
    }
    return rows;
}

// Everything an entry shows, one line per row, to compare a list kept up
// to date change by change with one built afresh.
inline QStringList describeTreeFully(const QAbstractItemModel& model)
{
    QStringList rows;
    for (int i = 0; i < model.rowCount(); ++i) {
        const QModelIndex at = model.index(i, 0);
        QStringList parts;
        for (const int role : { ChannelTreeModel::RowIdRole, ChannelTreeModel::SelectedRole,
                                ChannelTreeModel::UnreadTextRole, ChannelTreeModel::FavoriteRole,
                                ChannelTreeModel::ArchivedRole, ChannelTreeModel::DisplayNickRole })
            parts << at.data(role).toString();
        rows << parts.join(QLatin1Char('|'));
    }
    return rows;
}

// "[HEADING]" or a nick, one line per row.
inline QStringList describeUsers(const QAbstractItemModel& model)
{
    QStringList rows;
    for (int i = 0; i < model.rowCount(); ++i) {
        const QModelIndex at = model.index(i, 0);
        if (at.data(UserListModel::KindRole).toString() == QLatin1String("heading"))
            rows << QLatin1Char('[') + at.data(UserListModel::HeadingRole).toString() + QLatin1Char(']');
        else
            rows << at.data(UserListModel::NickRole).toString();
    }
    return rows;
}
