#pragma once

#include "app_export.h"
#include "models/prefix_model.h"
#include "providers/video_provider.h"
#include "screens/chat/sidebars/row_sync_list_model.h"
#include "services/irc/conversation_store.h"

#include <QColor>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class IRCService;
class ProviderScope;
class Timer;

// The user list beside a channel: the channel's users sorted by role,
// filtered by the panel's search text and grouped under role headings,
// each row with what it shows (colours, aura, gender, call and role marks)
// and what its gestures do (the user menu, a private conversation, a kiss,
// a buzz).
//
// Roles are ranked by the server's own membership prefixes (its PREFIX
// model), so a half-operator sorts above a voiced user and a prefix the
// server does not rank sorts with the plain users. A burst of user-list
// changes (a NAMES or WHO answer of thousands of users) sorts the channel
// once, on the next turn of the event loop; what a row's colours and marks
// depend on is read only when the view draws that row.
class APP_EXPORT UserListModel : public RowSyncListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The chat screen's state owns the user list")
    // The channel shown ("" when the conversation on screen is no channel).
    Q_PROPERTY(QString channel READ channel NOTIFY channelChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    // The channel's users, whatever the search.
    Q_PROPERTY(int userCount READ userCount NOTIFY usersChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        KindRole = Qt::UserRole + 1, // "heading" or "user"
        RowIdRole,
        HeadingRole,
        NickRole,
        PrefixRole,
        IsRobotRole,
        IsLiveDjRole,
        IsOwnRole,
        BoldRole,
        NickColorRole,
        BaseColorRole,
        RingEndColorRole,
        AuraSymbolRole,
        GenderCodeRole,  // "M", "F", "O" or ""
        GenderColorRole, // invalid without a mark
        VideoMarkRole,
        RoleLabelsRole, // [{text, color, textColor}]
        AvatarIconRole,
        AvatarInitialRole,
        ShowActionsRole,
        LetterColorsRole, // one colour per letter, or empty for a plain nick
    };
    Q_ENUM(Role)

    struct RoleLabel {
        QString text;
        QColor color;
        QColor textColor;
        bool operator==(const RoleLabel&) const = default;
    };

    static inline const QString kBotsHeading = QStringLiteral("🤖 Bots");
    static inline const QString kOwnersHeading = QStringLiteral("👑 Dueños");
    static inline const QString kAdminsHeading = QStringLiteral("🛡️ Admins");
    static inline const QString kOpsHeading = QStringLiteral("⚡ Ops");
    static inline const QString kHalfopsHeading = QStringLiteral("🎵 Halfops");
    static inline const QString kVoiceHeading = QStringLiteral("🎙️ Voice");
    static inline const QString kUsersHeading = QStringLiteral("👤 Usuarios");
    static inline const QString kNetworkNick = QStringLiteral("orbelnet");
    static inline const QString kBuzzSentText = QStringLiteral("Zumbido enviado a ");
    static inline const QString kKissNotSentText = QStringLiteral("No se envió el beso: no estás conectado.");
    static inline const QString kNotConnectedText = QStringLiteral("No estás conectado al servidor");
    static constexpr int kBuzzSnackMs = 2000;
    static constexpr QRgb kRobotGold = 0xFFFFD700;
    static constexpr QRgb kRobotOrange = 0xFFFFA500;
    static constexpr QRgb kMaleColor = 0xFF4FC3F7;
    static constexpr QRgb kFemaleColor = 0xFFF06292;
    static constexpr QRgb kOtherGenderColor = 0xFFBA68C8;

    explicit UserListModel(ProviderScope& scope, QObject* parent = nullptr);
    ~UserListModel() override;

    // --- decisions ---------------------------------------------------------
    // Sort rank of a user (lower first): the server's prefix ranks, then the
    // live DJ, then robots, then everybody else.
    static int getModePriority(const std::optional<QString>& prefix, bool isRobot, bool isLiveDj,
                               const PrefixModel& ranks);
    static QString headingFor(const std::optional<QString>& prefix, bool isRobot);
    static bool isTessalyLiveDj(const QString& nick, const QString& conversation, const std::optional<QString>& liveDj);
    static QList<RoleLabel> roleLabelsFor(const std::optional<QString>& prefix, bool isRobot, bool isLiveDj,
                                          const QString& nick, const QColor& accent);
    // Colour of a gender mark ("M", "F", "O"); invalid for anything else.
    static QColor genderColorFor(const QString& code);
    // The user is in a video call of this channel.
    static bool hasVideoMark(const QString& conversation, const QString& nick, const VideoPresence::Presence& presence,
                             const VideoPresence::Statuses& statuses);

    // --- state -------------------------------------------------------------
    QString channel() const { return _channel; }
    QString searchQuery() const { return _searchQuery; }
    void setSearchQuery(const QString& query);
    int userCount() const { return _userCount; }
    int count() const { return int(_rows.size()); }
    // The nicks listed, in order (headings left out).
    QStringList listedNicks() const;

    // What a double tap runs to open a private conversation.
    void setOpenPrivateHandler(std::function<void(const QString&)> open) { _openPrivate = std::move(open); }

    // Sorts now what is waiting for the next turn of the event loop.
    void flush();

    // --- input -----------------------------------------------------------
    Q_INVOKABLE void clearSearch() { setSearchQuery(QString()); }
    Q_INVOKABLE void tap(const QString& nick);
    Q_INVOKABLE void doubleTap(const QString& nick);
    // A row's click and double click, as the pointer makes them. While a
    // double tap would open a private conversation ("Doble tap abre
    // privado" on, the own nick known, another user's row), a click waits
    // the double-click interval before it opens the menu, so that the
    // second click of a double click opens the conversation instead of
    // falling on the menu's sheet; otherwise a click is a tap at once. The
    // clicks of one double click act once, however the pointer reports
    // them (a click, a double click, a click again).
    Q_INVOKABLE void click(const QString& nick);
    Q_INVOKABLE void doubleClick(const QString& nick);
    // A click waits for a possible second one.
    Q_INVOKABLE bool clickPending() const;
    // How long a click waits: the desktop's double-click interval.
    static int doubleClickIntervalMs();
    Q_INVOKABLE void sendKiss(const QString& nick);
    Q_INVOKABLE void buzz(const QString& nick);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void channelChanged();
    void searchQueryChanged();
    void usersChanged();
    void countChanged();
    void snackBarRequested(const QString& text, int durationMs);
    // The buzz's own bar: `sent` when a line went out.
    void buzzSnackRequested(const QString& text, bool sent);

private:
    struct User {
        QString nick;
        QString folded;
        std::optional<QString> prefix;
        bool robot = false;
        bool liveDj = false;
        bool own = false;
        int priority = 0;
        QString heading;
    };
    struct Row {
        QString id;
        bool heading = false;
        QString text; // the heading, or the nick
        QString prefix;
        bool robot = false;
        bool liveDj = false;
        bool own = false;
        bool operator==(const Row&) const = default;
    };

    void _followCurrent();
    void _scheduleSort();
    void _sort();
    void _filter();
    void _stylesChanged();
    bool _isOwn(const QString& nick) const;
    bool _doubleTapOpens(const QString& nick) const;
    void _doubleTapNow(const QString& nick);
    void _clickWaitEnded();

    ProviderScope& _scope;
    IRCService& _irc;
    QString _channel;
    QString _searchQuery;
    int _userCount = 0;
    std::vector<User> _sorted;
    std::vector<Row> _rows;
    bool _sortPending = false;
    std::function<void(const QString&)> _openPrivate;
    // The click waiting for a second one, and the double click whose late
    // reports are dropped; both end with the timer.
    std::unique_ptr<Timer> _clickWait;
    QString _pendingClick;
    QString _doubledNick;
};
