#pragma once

#include "app_export.h"
#include "providers/provider_scope.h"
#include "views/row_list_model.h"

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class IRCChannel;
class IRCService;

// One row of the moderator menu: an action, or a divider between groups.
struct ModeratorMenuItem {
    QString label;
    QString action; // the word ModeratorMenuState::handleAction runs
    QString icon;   // a Material icon ligature
    // How the symbol is coloured: "danger" (red), "safe" (green),
    // "removing" (orange: the item takes a status away), "" (plain).
    QString tone;
    // The label is drawn orange too (taking operator status away).
    bool orangeLabel = false;
    bool enabled = true;
    bool isDivider = false;

    bool operator==(const ModeratorMenuItem&) const = default;
};

// The rows of the menu, in display order.
class APP_EXPORT ModeratorMenuItems : public RowListModel {
    Q_OBJECT
    QML_ANONYMOUS
public:
    enum Role {
        LabelRole = Qt::UserRole + 1,
        ActionRole,
        IconRole,
        ToneRole,
        OrangeLabelRole,
        EnabledRole,
        IsDividerRole,
    };

    explicit ModeratorMenuItems(QObject* parent = nullptr);

    int count() const override { return int(_items.size()); }

    const QList<ModeratorMenuItem>& items() const { return _items; }
    // The action word of a row; "" for a divider or a row that is not there.
    Q_INVOKABLE QString actionAt(int row) const;
    void setItems(const QList<ModeratorMenuItem>& items);

private:
    QVariant rowData(int i, int role) const override;

    QList<ModeratorMenuItem> _items;
};

// The channel moderator's menu for one user of a channel: whether the own
// user may see it (a moderating prefix in that channel), which items it
// offers, and what each item does. Every action goes to the engine at once
// and is confirmed with a snack bar, or, when the engine wrote nothing, the
// snack bar says so instead.
class APP_EXPORT ModeratorMenuState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString channel READ channel WRITE setChannel NOTIFY channelChanged)
    Q_PROPERTY(QString targetNick READ targetNick WRITE setTargetNick NOTIFY targetNickChanged)
    // The own prefix in the channel is a moderating one: the menu shows.
    Q_PROPERTY(bool isModerator READ isModerator NOTIFY gateChanged)
    // Also a founder: the channel-service items show.
    Q_PROPERTY(bool isFounder READ isFounder NOTIFY gateChanged)
    Q_PROPERTY(ModeratorMenuItems* items READ items CONSTANT)
    // The channel-service dialog last asked for: its command word, title,
    // hint line and example (shown only, never put into the field).
    Q_PROPERTY(QString chanServCommand READ chanServCommand NOTIFY chanServDialogRequested)
    Q_PROPERTY(QString chanServTitle READ chanServTitle NOTIFY chanServDialogRequested)
    Q_PROPERTY(QString chanServHint READ chanServHint NOTIFY chanServDialogRequested)
    Q_PROPERTY(QString chanServExample READ chanServExample NOTIFY chanServDialogRequested)
public:
    static constexpr int kSnackMs = 3000;

    explicit ModeratorMenuState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);

    QString channel() const { return _channel; }
    void setChannel(const QString& channel);
    QString targetNick() const { return _targetNick; }
    void setTargetNick(const QString& nick);

    bool isModerator() const { return _moderator; }
    bool isFounder() const { return _founder; }
    ModeratorMenuItems* items() { return &_items; }

    // Read from the engine now (not the values kept from the last refresh).
    bool _isModerator() const;
    bool _isFounder() const;

    // Reads the own and the target's prefix again and rebuilds the items:
    // the menu calls it as it opens.
    Q_INVOKABLE void refresh();

    // Runs one action word of the items.
    Q_INVOKABLE void handleAction(const QString& action);

    // The kick dialog's "Expulsar": true when the KICK was written (the
    // dialog closes); false leaves the dialog open with the reason shown
    // in the snack bar.
    Q_INVOKABLE bool kick(const QString& reason);
    // The channel-service dialog's "Enviar", the same way.
    Q_INVOKABLE bool sendChanServ(const QString& command, const QString& parameters);

    QString chanServCommand() const { return _chanServCommand; }
    QString chanServTitle() const;
    QString chanServHint() const;
    QString chanServExample() const;

signals:
    void channelChanged();
    void targetNickChanged();
    void gateChanged();
    void snackBarRequested(const QString& text, int durationMs);
    // A snack bar carrying "Ver bans" for `channel`.
    void banListSnackBarRequested(const QString& text, const QString& channel);
    void banListRequested(const QString& channel);
    void kickDialogRequested();
    void chanServDialogRequested();

private:
    const IRCChannel* _record() const;
    std::optional<QString> _ownPrefix() const;
    std::optional<QString> _targetPrefix() const;
    // The target nick as it goes on the wire, or none when it is not one
    // nick (blank, a leading ':', a ',', a line break or NUL).
    std::optional<QString> _validTarget() const;
    QList<ModeratorMenuItem> _buildItems() const;
    // Shows `done` when the engine wrote the line, else the not-sent text.
    void _confirm(bool written, const QString& done);

    ProviderScope& _scope;
    IRCService& _irc;
    QString _channel;
    QString _targetNick;
    bool _moderator = false;
    bool _founder = false;
    ModeratorMenuItems _items;
    QString _chanServCommand;
};
