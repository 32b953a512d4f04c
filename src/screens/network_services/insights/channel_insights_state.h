#pragma once

#include "app_export.h"
#include "providers/provider_scope.h"
#include "views/row_list_model.h"

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class IRCMessage;

// One user of a channel and how many of its lines are in memory.
struct ChannelUserCount {
    QString nick; // lower case
    int count = 0;
    friend bool operator==(const ChannelUserCount&, const ChannelUserCount&) = default;
};

// A channel's activity as the messages in memory show it.
struct ChannelInsights {
    int total = 0;
    // Lines less than 24 whole hours old, and lines dated in the future.
    int lastDay = 0;
    // Every sender, most lines first; equal counts by nick.
    QList<ChannelUserCount> users;
};

// The most active users, one line each ("• nick — N mensajes").
class APP_EXPORT ChannelInsightsUsersModel : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The insights' state owns its model")

public:
    enum Role {
        NickRole = Qt::UserRole + 1,
        CountRole,
        LineRole,
    };
    Q_ENUM(Role)

    explicit ChannelInsightsUsersModel(QObject* parent = nullptr);

    void setUsers(QList<ChannelUserCount> users);

    int count() const override { return int(_users.size()); }

private:
    QVariant rowData(int i, int role) const override;

    QList<ChannelUserCount> _users;
};

// "Insights de <canal>": computed once when the dialog opens, from the
// messages kept in memory, and not updated while it stays open.
class APP_EXPORT ChannelInsightsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title NOTIFY computed)
    Q_PROPERTY(QString totalText READ totalText NOTIFY computed)
    Q_PROPERTY(QString lastDayText READ lastDayText NOTIFY computed)
    Q_PROPERTY(bool hasData READ hasData NOTIFY computed)
    Q_PROPERTY(ChannelInsightsUsersModel* topUsers READ topUsers CONSTANT)

public:
    static constexpr int kTopUsers = 5;
    static constexpr qint64 kHourMs = 3'600'000;
    static constexpr qint64 kRecentHours = 24;
    static inline const QString kNoDataText = QStringLiteral("Sin datos suficientes todavía.");

    explicit ChannelInsightsState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);

    // The figures of `channel` (any letter case) among `messages` at `nowMs`.
    static ChannelInsights _computeInsights(const QList<IRCMessage>& messages, const QString& channel, qint64 nowMs);
    // "• nick — N mensajes".
    static QString _userLine(const ChannelUserCount& user);

    QString title() const { return _title; }
    QString totalText() const { return QStringLiteral("Mensajes totales: ") + QString::number(_insights.total); }
    QString lastDayText() const { return QStringLiteral("Mensajes últimas 24h: ") + QString::number(_insights.lastDay); }
    bool hasData() const { return _insights.total > 0; }
    ChannelInsightsUsersModel* topUsers() { return &_topUsers; }
    const ChannelInsights& insights() const { return _insights; }

    // The dialog opens for `channel`: the figures are computed now.
    Q_INVOKABLE void openFor(const QString& channel);

signals:
    void computed();

private:
    ProviderScope& _scope;
    QString _title;
    ChannelInsights _insights;
    ChannelInsightsUsersModel _topUsers;
};
