#pragma once

#include "app_export.h"
#include "screens/chat/timeline/message_display.h"
#include "screens/chat/timeline/message_row_roles.h"

#include <QAbstractListModel>
#include <QCache>
#include <QList>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class IRCMessage;
class Timer;
class TimeSource;

// The rows of the message list: the conversation's visible messages newest
// first, so that a list laid out from the bottom up shows the newest at the
// bottom and stays there as lines arrive. Every role of the source passes
// through; the rows add the send countdown of own messages still pending.
//
// It follows its source change by change (one arriving line is one row
// inserted here, never a reset). The countdowns share one 1 s timer, which
// runs only while some pending row still counts down; each tick touches
// only those rows.
//
// The rows also say how each message is drawn (message_rows): its display
// record, key, highlight, kind, header, content pieces, action line or
// system line. Roles are worked out when a view asks for them (only the
// rows on screen do); the records are kept as lines arrive (an appended
// line changes at most the rest of the run of notices it lengthens) and
// the content of a row is cached by its key and text. A change of the
// shared inputs (theme, own nick, letter colours, emoji size, ...) drops
// the cache and tells the views once for every row.
class APP_EXPORT MessageListRows : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the chat screen's message area")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        // An own message waiting to be sent (it shows the countdown).
        PendingRole = Qt::UserRole + 1000,
        PendingIdRole,
        // "Enviando en 3s..." or "Enviando..."; "" when not pending.
        PendingLabelRole,
        // How the message is drawn (see message_row_roles.h).
        RowKeyRole,
        RecordRole,
        HighlightRole,
        RowKindRole,
        HeaderRole,
        ContentRole,
        ActionRole,
        SystemTextRole,
        // The answered message above a reply (message_replies::replyPreview);
        // a default preview when the row answers nothing held.
        ReplyPreviewRole,
        // The translation line and whether the row is to ask for it
        // (message_translation.h).
        TranslationLineRole,
        // The look of the row and its values (message_tile.h).
        TileRole,
        // The tile's kind alone ("bubble", "plain", "compact", "pill",
        // "hidden", ...), which chooses the row's delegate.
        LookRole,
        // What the row's controls (action bar, reactions, compact menu)
        // offer for its message, read once per row (see setActionsLookup).
        ActionsRole,
        // The values of the card a feature draws in the row's place (the
        // card's own Q_GADGET, message_tile::cardValues); an invalid value
        // for every other row.
        CardRole,
    };
    Q_ENUM(Role)

    static constexpr qint64 kCountdownTickMs = 1000;
    // Content of this many rows is kept, the least recently drawn dropped.
    static constexpr int kContentCacheRows = 2000;

    // The message shown at a row of the source (oldest first); none when
    // the row is out of range.
    using MessageAt = std::function<const IRCMessage*(int sourceRow)>;
    // The send delay in seconds for a pending message that carries none.
    using DefaultDelay = std::function<int()>;
    // The sender of a message as its conversation knows him.
    using MemberOf = std::function<message_rows::Member(const IRCMessage& message)>;
    // The reply preview of a message that answers another.
    using ReplyPreviewOf = std::function<message_rows::RowReply(const IRCMessage& message)>;
    // How many replies the conversation holds to a message (by its id):
    // the thread badge counts what the preview and the thread sheet count,
    // including replies and roots outside these rows.
    using ReplyCountOf = std::function<int(const IRCMessage& message)>;
    // What a row's controls offer for its message.
    using ActionsOf = std::function<message_rows::RowActions(const IRCMessage& message)>;

    explicit MessageListRows(TimeSource& time, QObject* parent = nullptr);
    ~MessageListRows() override;

    void setSource(QAbstractItemModel* source, MessageAt messageAt);
    void setDefaultDelay(DefaultDelay delay) { _defaultDelay = std::move(delay); }

    // The inputs every row shares. A change redraws every row once (one
    // dataChanged over all rows for the roles it touches).
    void setInputs(const message_rows::RowInputs& inputs);
    const message_rows::RowInputs& inputs() const { return _inputs; }
    void setMemberLookup(MemberOf memberOf) { _memberOf = std::move(memberOf); }
    void setReplyPreviewLookup(ReplyPreviewOf previewOf) { _replyPreviewOf = std::move(previewOf); }
    void setReplyCountLookup(ReplyCountOf countOf) { _replyCountOf = std::move(countOf); }
    void setActionsLookup(ActionsOf actionsOf) { _actionsOf = std::move(actionsOf); }
    // What the controls offer may have changed for every row (favourites,
    // pins, preferences, the own nick): the rows' actions are read again.
    void actionsChanged();
    // The cards features draw in place of their messages' rows.
    void setDetectors(message_tile::Detectors detectors) { _detectors = std::move(detectors); }
    // The members' modes changed: the headers are redrawn.
    void membersChanged();
    // The message the frame jumped to and whether it wears its highlight.
    void setDeepLink(const std::optional<QString>& target, bool highlight);

    // The translation lines: each row's value, and what a row's ask does.
    using TranslationLineOf = std::function<message_rows::RowTranslation(const IRCMessage& message)>;
    using TranslationAsk = std::function<void(int row, QObject* requester)>;
    void setTranslationLines(TranslationLineOf lineOf, TranslationAsk ask);
    // The lines of the rows whose message is `affected` changed.
    void refreshTranslationLines(const std::function<bool(const IRCMessage& message)>& affected);
    // A row's line item asks for its translation, for as long as it lives.
    Q_INVOKABLE void requestTranslationLine(int row, QObject* requester);

    // Content plans built so far (the cache's misses).
    int contentBuilds() const { return _contentBuilds; }

    // --- decisions (tested without a window) ------------------------------
    // Seconds left of a send delay after `elapsedMs` (whole seconds count):
    // 0 for a delay below 1 s, else the delay less the elapsed seconds,
    // kept within 0 and the delay.
    static int remainingSeconds(int delaySeconds, qint64 elapsedMs);
    static QString pendingLabel(int delaySeconds, int remainingSeconds);

    // The message a row shows; none out of range.
    const IRCMessage* messageAtRow(int row) const;
    // Some pending row is still counting down (the shared timer runs).
    bool countdownRunning() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    int _sourceRows() const;
    int _delayOf(const IRCMessage& message) const;
    int _remainingOf(const IRCMessage& message) const;
    void _watchRows(int first, int last);
    void _rescan();
    void _tick();
    // The oldest rows leaving: their reply counts taken back before they go,
    // then the records cut at the front (false when the rows must be built
    // again instead).
    void _prepareFrontDrop(int first, int last);
    bool _finishFrontDrop(int first, int removed);
    // The records after anything but an append: rebuilt, and the rows whose
    // record changed told. `oldIndexOf` maps a source row to its row before
    // the change (-1 for a new one).
    void _rebuildRecords(const std::function<int(int sourceRow)>& oldIndexOf);
    void _appendRecords(int first, int last);
    void _emitRows(int firstSource, int lastSource, const QList<int>& roles);
    void _emitAll(const QList<int>& roles);
    QVariant _content(const IRCMessage& message, message_tile::TileKind kind) const;
    QVariant _tile(const IRCMessage& message, int sourceRow) const;
    message_tile::TileKind _kindOf(const IRCMessage& message, int sourceRow) const;
    message_display::MessageDisplayMeta _recordAt(int sourceRow) const;
    // Counts a reply into the index; true when it was one.
    bool _countReply(const IRCMessage& message);
    int _replyCount(const IRCMessage& message) const;
    // The values of the card a message is drawn as, kept by its key.
    QVariant _card(const IRCMessage& message, int sourceRow) const;

    TimeSource& _time;
    QPointer<QAbstractItemModel> _source;
    MessageAt _messageAt;
    DefaultDelay _defaultDelay;
    std::unique_ptr<Timer> _timer;
    // Source rows of the pending messages still counting down.
    QList<QPersistentModelIndex> _counting;
    QList<QMetaObject::Connection> _connections;

    message_rows::RowInputs _inputs;
    MemberOf _memberOf;
    ReplyPreviewOf _replyPreviewOf;
    ReplyCountOf _replyCountOf;
    ActionsOf _actionsOf;
    message_tile::Detectors _detectors;
    // Message id -> replies to it among the rows, kept with the records: a
    // change means some thread badge may show another count (the count
    // itself comes from the lookup).
    QHash<QString, int> _replyCounts;
    // Between a removal of the oldest rows being announced and done.
    struct FrontDrop {
        int count = 0;
        bool repliesChanged = false;
        message_display::MessageDisplayMeta nextRecord;
    };
    std::optional<FrontDrop> _frontDrop;
    std::optional<QString> _deepLinkTarget;
    bool _deepLinkHighlight = false;
    message_display::DisplayRecords _records;
    struct CachedContent {
        QString text;
        bool own = false;
        bool robot = false;
        message_tile::TileKind kind = message_tile::TileKind::Bubble;
        QList<message_rows::ContentPiece> pieces;
    };
    mutable QCache<QString, CachedContent> _contentCache { kContentCacheRows };
    mutable int _contentBuilds = 0;
    struct CachedCard {
        QString kind;
        QString text;
        bool showTimestamp = false;
        QVariant values;
    };
    mutable QCache<QString, CachedCard> _cards { kContentCacheRows };
    TranslationLineOf _translationLineOf;
    TranslationAsk _translationAsk;
};
