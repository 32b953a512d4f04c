#pragma once

// The rows of the NAMES, LIST and WHO windows. Each model is filled once,
// when its window opens, and never changes afterwards: a window shows the
// answer as it was when it came, so the view is told of no row at all.

#include "app_export.h"
#include "services/irc/query_answers.h"
#include "views/row_list_model.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class IRCChannel;

// The users of a channel, in the channel's stored order, each with the
// prefix of his highest channel rank.
class APP_EXPORT NamesResultsModel : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the result windows")
    Q_PROPERTY(int count READ count CONSTANT)
public:
    // The colour of a prefix badge.
    enum BadgeKind {
        NoBadge,     // the user holds no prefix
        RedBadge,    // "@"
        PurpleBadge, // "&"
        OrangeBadge, // "%"
        GreenBadge,  // "+"
        BlueBadge,   // any other prefix ("~" among them)
    };
    Q_ENUM(BadgeKind)

    enum Role {
        NickRole = Qt::UserRole + 1,
        PrefixRole, // "" when none
        BadgeKindRole,
    };
    Q_ENUM(Role)

    struct Row {
        QString nick;
        QString prefix;
    };

    explicit NamesResultsModel(QList<Row> rows, QObject* parent = nullptr);
    // The users of `channel` as it holds them now.
    static QList<Row> rowsOf(const IRCChannel& channel);
    static BadgeKind badgeKind(const QString& prefix);

    int count() const override { return int(_rows.size()); }

private:
    QVariant rowData(int i, int role) const override;

    QList<Row> _rows;
};

// The channels of a LIST answer in the order the server sent them.
class APP_EXPORT ListResultsModel : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the result windows")
    Q_PROPERTY(int count READ count CONSTANT)
public:
    enum Role {
        ChannelRole = Qt::UserRole + 1,
        UsersRole,
        // The topic without IRC formatting codes; "" when none.
        TopicRole,
        // Whether the server sent a topic at all (an empty one included).
        HasTopicRole,
        // The user count in words: "1 usuario", "12 usuarios".
        UsersTextRole,
    };
    Q_ENUM(Role)

    explicit ListResultsModel(const QList<ChannelListEntry>& entries, QObject* parent = nullptr);

    int count() const override { return int(_rows.size()); }

private:
    QVariant rowData(int i, int role) const override;

    QList<ChannelListEntry> _rows;
};

// The users of a WHO answer in the order received.
class APP_EXPORT WhoResultsModel : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the result windows")
    Q_PROPERTY(int count READ count CONSTANT)
public:
    enum Role {
        NickRole = Qt::UserRole + 1,
        // username "@" host, a missing part left empty.
        UserHostRole,
        RealnameRole, // "" when absent
        StatusRole,   // the status flags as sent
    };
    Q_ENUM(Role)

    explicit WhoResultsModel(const QList<WhoEntry>& entries, QObject* parent = nullptr);

    int count() const override { return int(_rows.size()); }

private:
    QVariant rowData(int i, int role) const override;

    QList<WhoEntry> _rows;
};
