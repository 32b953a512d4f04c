#pragma once

#include "app_export.h"
#include "models/custom_robot.h"
#include "models/emoji_config.h"
#include "models/irc_message.h"
#include "screens/chat/message_actions/favorite_messages_model.h"
#include "screens/chat/sidebars/channel_notification_sheet.h"
#include "screens/chat/sidebars/row_sync_list_model.h"
#include "services/irc/conversation_store.h"
#include "utils/channel_names.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <limits>
#include <optional>
#include <vector>

class IRCService;
class ProviderScope;
class SharedTicker;

// The channel sidebar as one list: section headings, conversation entries,
// the two bulk-close buttons and the voice rooms, in the order they are
// drawn. Every decision of the sidebar is taken here: which sections show,
// the order of the entries (newest activity first), how an entry looks in
// each state, and what a tap, the star, the close button and the bulk
// actions do.
//
// The last activity of every conversation is kept here and moved forward by
// each stored line, so an incoming line costs the list at most one row (a
// move to the top of its section, or one changed unread badge) and never a
// scan of the message store.
class APP_EXPORT ChannelTreeModel : public RowSyncListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The chat screen's state owns the channel tree")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // The switch in the private section's heading.
    Q_PROPERTY(bool ignoreAllPrivates READ ignoreAllPrivates NOTIFY ignoreAllPrivatesChanged)
    Q_PROPERTY(QString ignoreAllPrivatesText READ ignoreAllPrivatesText NOTIFY ignoreAllPrivatesChanged)
    Q_PROPERTY(QString ignoreAllPrivatesTooltip READ ignoreAllPrivatesTooltip NOTIFY ignoreAllPrivatesChanged)
    // Amber of the favourite stars for the current theme's background.
    Q_PROPERTY(QColor favoriteStarColor READ favoriteStarColor NOTIFY themeChanged)
    // The tick the unread badges pulse on.
    Q_PROPERTY(QObject* ticker READ ticker CONSTANT)
    Q_PROPERTY(ChannelNotificationSheet* notificationSheet READ notificationSheet CONSTANT)
    Q_PROPERTY(FavoriteMessagesModel* favorites READ favorites CONSTANT)
    // The pointer is over the list: entries keep their places (a line
    // arriving does not move one under the pointer between two clicks);
    // the order by activity comes back when the pointer leaves.
    Q_PROPERTY(bool orderHeld READ orderHeld WRITE setOrderHeld NOTIFY orderHeldChanged)

public:
    enum Role {
        KindRole = Qt::UserRole + 1, // "section", "entry", "closeChannels", "closePrivates", "voice"
        RowIdRole,
        SectionRole, // "favorites", "channels", "privates", "archived", "voice", "recent"
        TitleRole,   // heading or button text; an entry's name as stored
        IconRole,    // icon name of a heading
        NameRole,    // the conversation name as stored
        IsPrivateRole,
        ArchivedRole,
        SelectedRole,
        UnreadCountRole,
        UnreadTextRole,
        FavoriteRole,
        FavoriteTooltipRole,
        OfficialRole,
        BackgroundOpacityRole,
        BorderOpacityRole,
        BorderWidthRole,
        DisplayNickRole,
        AvatarInitialRole,
        AvatarColorRole,
        IsRobotRole,
        RobotIconRole,
        HashRunRole, // "#" drawn as a run of its own ("" when the name is one run)
        NameRunRole, // the rest of the name after HashRunRole
        ShowIgnoreBadgeRole,
    };
    Q_ENUM(Role)

    // Background and border of an entry, as opacities of the accent colour.
    struct EntryLook {
        double background = 0;
        double border = 0;
        int borderWidth = 0;
        bool operator==(const EntryLook&) const = default;
    };

    static inline const QString kFavoritesTitle = QStringLiteral("FAVORITOS");
    static inline const QString kChannelsTitle = QStringLiteral("CANALES");
    static inline const QString kPrivatesTitle = QStringLiteral("MENSAJES PRIVADOS");
    static inline const QString kArchivedTitle = QStringLiteral("PRIVADOS ARCHIVADOS");
    static inline const QString kRecentTitle = QStringLiteral("RECIENTES");
    static inline const QString kCloseChannelsText = QStringLiteral("Cerrar todos los canales");
    static inline const QString kClosePrivatesText = QStringLiteral("Cerrar todos los privados");
    static inline const QString kChannelsClosedText = QStringLiteral("Todos los canales cerrados");
    static inline const QString kPrivatesClosedText = QStringLiteral("Todos los mensajes privados cerrados");
    static inline const QString kIgnoreOnTooltip
        = QStringLiteral("Silencio de privados activado: toca para volver a recibir mensajes privados");
    static inline const QString kIgnoreOffTooltip = QStringLiteral("Silenciar todos los mensajes privados");
    static inline const QString kRemoveFavoriteTooltip = QStringLiteral("Quitar de favoritos");
    static inline const QString kAddFavoriteTooltip = QStringLiteral("Marcar como favorito");
    static inline const QString kMainChannel = QStringLiteral("#orbelnet");
    static inline const QString kLumenfallTheme = QStringLiteral("Lumenfall");
    static constexpr int kBulkCloseSnackMs = 4000;
    static constexpr qint64 kOpenPrivateRefreshMs = 100;
    static constexpr QRgb kAmber700 = 0xFFFFA000;
    static constexpr QRgb kAmber500 = 0xFFFFC107;
    // A conversation with no stored message is older than any message.
    static constexpr qint64 kNoActivity = std::numeric_limits<qint64>::min();

    explicit ChannelTreeModel(ProviderScope& scope, QObject* parent = nullptr);
    ~ChannelTreeModel() override;

    // --- decisions ---------------------------------------------------------
    static EntryLook lookFor(bool selected, bool isPrivate, bool hasUnread, bool archived);
    static QColor favoriteStarColorFor(QRgb background);
    // The nick of a private conversation in its proper letter case: the
    // first user of any conversation's user list with that nick, else the
    // sender of the newest line held whose sender is that nick, else the
    // name as given (spelledNicks).
    static QString resolvePrivateDisplayNick(const QString& name, const ConversationStore::Map& conversations,
                                             const QList<IRCMessage>& messages);
    // The runs a conversation name is drawn in: {"#", rest} for a channel
    // under the theme that draws its "#" apart, else {name}.
    static QStringList nameRuns(const QString& name, const QString& themeName,
                                QStringView chanTypes = irc::kDefaultChanTypes);

    // --- state -------------------------------------------------------------
    int count() const { return int(_rows.size()); }
    bool ignoreAllPrivates() const;
    QString ignoreAllPrivatesText() const { return ignoreAllPrivates() ? QStringLiteral("ON") : QStringLiteral("OFF"); }
    QString ignoreAllPrivatesTooltip() const { return ignoreAllPrivates() ? kIgnoreOnTooltip : kIgnoreOffTooltip; }
    QColor favoriteStarColor() const;
    QObject* ticker() const;
    ChannelNotificationSheet* notificationSheet() const { return _sheet; }
    FavoriteMessagesModel* favorites() const { return _favorites; }
    // The last activity kept for a conversation (kNoActivity when none).
    qint64 lastActivity(const QString& conversation) const;
    bool orderHeld() const { return _orderHeld; }
    void setOrderHeld(bool held);
    // Row of an entry (any section), or -1.
    Q_INVOKABLE int indexOfEntry(const QString& name) const;

    // What a tap on a channel entry runs to join (or only select) it. The
    // default asks the engine and makes the channel current.
    void setJoinHandler(std::function<void(const QString&)> join) { _join = std::move(join); }

    // --- input -----------------------------------------------------------
    // A tap on an entry.
    Q_INVOKABLE void activate(const QString& name);
    Q_INVOKABLE void toggleFavorite(const QString& name);
    // The entry's close button.
    Q_INVOKABLE void close(const QString& name);
    Q_INVOKABLE void closeAllChannels();
    Q_INVOKABLE void closeAllPrivates();
    // Opens (creating when needed) the private conversation with `nick`.
    Q_INVOKABLE void openPrivateMessage(const QString& nick);
    Q_INVOKABLE QString displayNickFor(const QString& name) const;
    // A long press on an entry: its notification sheet.
    Q_INVOKABLE void openNotificationSheet(const QString& name);
    // The favourite messages, taken now.
    Q_INVOKABLE void openFavorites();
    Q_INVOKABLE void toggleIgnoreAllPrivates();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();
    void ignoreAllPrivatesChanged();
    void themeChanged();
    void snackBarRequested(const QString& text, int durationMs);
    void notificationSheetRequested();
    void favoritesDialogRequested();
    void orderHeldChanged();

private:
    struct Row {
        QString id;
        QString kind;
        QString section;
        QString title;
        QString icon;
        QString name;
        QString folded; // lower-cased name
        bool isPrivate = false;
        bool archived = false;
        bool selected = false;
        int unread = 0;
        bool favorite = false;
        bool official = false;
        QString displayNick;
        bool robot = false;
        QString robotIcon;
        QStringList runs;
        // Where an entry sorts inside its section: its place in the
        // conversation map (ties of equal activity keep that order).
        int mapOrder = 0;
        bool operator==(const Row&) const = default;
    };

    // What every entry of one rebuild reads.
    struct EntryContext {
        QString current; // lower-cased
        const QHash<QString, int>& unread;
        const QSet<QString>& favorites;
        QString themeName;
        const QList<CustomRobot>& robots;
        const EmojiConfig& emoji;
        QHash<QString, QString> displayNicks;
    };

    void _rebuild();
    std::vector<Row> _computeRows() const;
    Row _entry(const EntryContext& context, const QString& section, const QString& name, bool isPrivate,
               bool archived, int mapOrder) const;
    void _reindex();
    void _onUnreadConversation(const QString& folded);
    void _onUnreadChanged();
    void _onConversationChange(const ConversationChange& change);
    void _noteActivity(const IRCMessage& message);
    void _recomputeActivity();
    void _moveForActivity(int row);
    // The activity entries sort by: while the order is held, what it was
    // when the hold began (conversations opened since: their own).
    qint64 _sortActivity(const QString& folded) const;
    QString _current() const;
    void _setCurrent(const std::optional<QString>& name);
    void _markAsRead(const QString& name);
    std::optional<QString> _ownNickChannel() const;

    ProviderScope& _scope;
    IRCService& _irc;
    std::vector<Row> _rows;
    QHash<QString, int> _rowOfEntry;  // folded name -> row
    QSet<QString> _openKeys;          // the engine's keys the rows were built from
    QHash<QString, qint64> _activity; // folded conversation -> newest message time
    bool _orderHeld = false;
    bool _orderStale = false;             // activity changed the order while it was held
    QHash<QString, qint64> _heldActivity; // _activity when the hold began
    std::function<void(const QString&)> _join;
    bool _keyedUnread = false;
    bool _keyedChannels = false;
    int _pendingFirst = -1; // rows of the message store about to arrive
    int _pendingLast = -1;
    bool _lastIgnoreAll = false;
    ChannelNotificationSheet* _sheet = nullptr;
    FavoriteMessagesModel* _favorites = nullptr;
};
