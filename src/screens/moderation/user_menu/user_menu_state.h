#pragma once

#include "app_export.h"
#include "providers/provider_scope.h"
#include "providers/user_actions.h"
#include "views/row_list_model.h"

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// The rows of one list of the user menu: the options, the actions group or
// the moderation block.
class APP_EXPORT UserMenuRows : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the user menu's state")

public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        SubtitleRole,
        // The Material icon's ligature ("" for a row that shows an emoji).
        IconRole,
        EmojiRole,
        ColorRole,
        // The icon box is tinted with the theme's primary colour instead of
        // the icon's.
        PrimaryTintRole,
        // A UserMenuState::Action.
        ActionRole,
        // What the row stands for, for the row's objectName: "whois",
        // "kiss", "custom0", "newCustomAction".
        KeyRole,
    };

    struct Row {
        QString title;
        QString subtitle;
        QString icon;
        QString emoji;
        QColor color;
        int action = 0;
        bool primaryTint = false;
        QString key;
    };

    explicit UserMenuRows(QObject* parent = nullptr);

    int count() const override { return int(_rows.size()); }

    void setRows(QList<Row> rows);
    const QList<Row>& rows() const { return _rows; }

private:
    QVariant rowData(int i, int role) const override;

    QList<Row> _rows;
};

// The user menu ("Opciones de usuario") of the chat screen for one nick:
// whether it opens at all, its header, its rows and what each row does.
// Everything is read once when it opens; the open menu does not follow later
// changes. UserMenuSheet.qml draws it; what the rows ask of the screen (a
// snack bar, a dialog, the gift picker, a private conversation) goes out as
// signals.
class APP_EXPORT UserMenuState : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString nick READ nick NOTIFY opened)
    Q_PROPERTY(QColor nickColor READ nickColor NOTIFY opened)
    Q_PROPERTY(bool robot READ robot NOTIFY opened)
    // The matching custom robot's icon ("" for none).
    Q_PROPERTY(QString robotIcon READ robotIcon NOTIFY opened)
    // The moderation block shows, and acts on this conversation.
    Q_PROPERTY(bool showModeration READ showModeration NOTIFY opened)
    Q_PROPERTY(QString channel READ channel NOTIFY opened)
    Q_PROPERTY(bool actionsExpanded READ actionsExpanded WRITE setActionsExpanded NOTIFY actionsExpandedChanged)
    Q_PROPERTY(UserMenuRows* rows READ rows CONSTANT)
    Q_PROPERTY(UserMenuRows* actionRows READ actionRows CONSTANT)
    Q_PROPERTY(UserMenuRows* moderationRows READ moderationRows CONSTANT)

public:
    enum Action {
        PrivateMessage,
        ViewProfile,
        ClearPrivateHistory,
        Whois,
        Actions,
        Gift,
        Ignore,
        Unignore,
        Kick,
        Ban,
        Unban,
        Op,
        Deop,
        Halfop,
        Dehalfop,
        Voice,
        Devoice,
        Topic,
        // An action of the actions group, built-in or custom.
        SendAction,
        // "Personalizada...".
        NewCustomAction,
        // The line between the built-in and the custom actions.
        Divider,
    };
    Q_ENUM(Action)

    static constexpr int kSnackMs = 2000;
    static constexpr int kBotSnackMs = 3000;
    static inline const QString kInvalidNickText = QStringLiteral("Nick no válido");

    explicit UserMenuState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);

    // Reads everything the menu shows for `nick`. False when no sheet
    // opens: the own nick opens the own-profile menu instead, and a nick
    // that is not one word says why in a snack bar.
    Q_INVOKABLE bool open(const QString& nick);
    // A row of the options or of the moderation block.
    Q_INVOKABLE void activate(int action);
    // A row of the actions group, by its place in actionRows.
    Q_INVOKABLE void activateActionRow(int row);
    // The ban list of the moderation block's channel, over the menu.
    Q_INVOKABLE void openBanList();

    QString nick() const { return _nick; }
    QColor nickColor() const { return _nickColor; }
    bool robot() const { return _robot; }
    QString robotIcon() const { return _robotIcon; }
    bool showModeration() const { return _showModeration; }
    QString channel() const { return _channel; }
    bool actionsExpanded() const { return _actionsExpanded; }
    void setActionsExpanded(bool expanded);
    UserMenuRows* rows() { return &_rows; }
    UserMenuRows* actionRows() { return &_actionRows; }
    UserMenuRows* moderationRows() { return &_moderationRows; }

    // --- decisions (tested on their own) --------------------------------
    // Where an action for `nick` goes: the conversation on screen (else the
    // engine's current one) when it is a channel; from a private
    // conversation, `nick` himself, whoever the peer is. None without any
    // conversation.
    static std::optional<QString> actionTarget(const std::optional<QString>& current,
                                               const std::optional<QString>& engineCurrent, const QString& nick,
                                               const std::function<bool(const QString&)>& isChannel);
    enum class SendResult {
        NoTarget,
        Sent,
        NotSent
    };
    // Sends `emoji` as an action for `nick` to actionTarget's conversation.
    static SendResult sendAction(ProviderScope& scope, const QString& nick, const QString& emoji);
    // "Te ha dado un beso" from "te ha dado un beso".
    static QString upperFirst(const QString& text);

signals:
    void opened();
    void actionsExpandedChanged();
    // The sheet closes (a row acted).
    void closeRequested();
    // A snack bar: text, how long, Material icon ("" for none), colour
    // ("" for the usual one).
    void snackBarRequested(const QString& text, int durationMs, const QString& icon, const QString& color);
    void privateConversationRequested(const QString& nick);
    void giftPickerRequested(const QString& nick);
    void kickDialogRequested(const QString& channel, const QString& nick);
    void banDialogRequested(const QString& channel, const QString& nick);
    void topicDialogRequested(const QString& channel);
    void customActionDialogRequested(const QString& nick);

private:
    void _snack(const QString& text, int ms = kSnackMs) { emit snackBarRequested(text, ms, QString(), QString()); }
    // An action of the action table on the menu's nick, with its feedback.
    void _run(user_actions::Action action);

    ProviderScope& _scope;
    QString _nick;
    QColor _nickColor;
    bool _robot = false;
    QString _robotIcon;
    bool _showModeration = false;
    QString _channel;
    bool _actionsExpanded = false;
    // The actions group's names ("kiss", a custom label) and emojis, by row.
    QStringList _actionNames;
    QStringList _actionEmojis;
    UserMenuRows _rows;
    UserMenuRows _actionRows;
    UserMenuRows _moderationRows;
};
