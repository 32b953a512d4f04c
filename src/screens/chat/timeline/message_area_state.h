#pragma once

#include "app_export.h"
#include "screens/chat/common/chat_stand_ins.h"
#include "screens/chat/timeline/message_list_rows.h"
#include "screens/chat/timeline/pinned_strip_model.h"
#include "utils/channel_names.h"
#include "utils/frame_budget.h"

#include <QColor>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>

class IRCService;
class ProviderScope;

// The message area of the chat screen and what sits around it: which of
// its three states shows (no conversation, a conversation the user is no
// longer in, the conversation), the background layers, the pinned strip,
// the older-history loading line, the typing line, the rows of the message
// list with their send countdowns, the scroll rules (away from the newest
// message, older history near the oldest end), the jump to the newest
// message, the pending messages' buttons and the pickers' results.
//
// The list is laid out from the bottom up, so a scroll offset of 0 is the
// newest message. The counter of messages that arrived while the user was
// scrolled away belongs to the screen's state; this object reads and moves
// it through NewMessageCounter. MessageArea.qml draws it.
class APP_EXPORT MessageAreaState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the chat screen's state")

    // "empty" (no conversation), "left" (no longer in it) or "conversation".
    Q_PROPERTY(QString view READ view NOTIFY viewChanged)
    Q_PROPERTY(QString conversation READ conversation NOTIFY viewChanged)
    // "Ya no estás en " and the conversation.
    Q_PROPERTY(QString leftTitle READ leftTitle NOTIFY viewChanged)

    // Background: the image address ("" for none), the base colour under
    // it, the themed layer without an image ("lumenfall", "corvane",
    // "ascii"; "" with one).
    Q_PROPERTY(QString backgroundImage READ backgroundImage NOTIFY backgroundChanged)
    Q_PROPERTY(QColor baseColor READ baseColor NOTIFY backgroundChanged)
    Q_PROPERTY(QString themedBackground READ themedBackground NOTIFY backgroundChanged)
    // The idle clock behind the messages: it comes and goes with the
    // conversation shown.
    Q_PROPERTY(bool showIdleClock READ showIdleClock NOTIFY viewChanged)

    // Older history of the conversation is being fetched.
    Q_PROPERTY(bool historyLoading READ historyLoading NOTIFY historyLoadingChanged)
    // Who is typing here ("" for nobody) and the line shown for it.
    Q_PROPERTY(QString typingNick READ typingNick NOTIFY typingChanged)
    Q_PROPERTY(QString typingText READ typingText NOTIFY typingChanged)

    Q_PROPERTY(PinnedStripModel* pinned READ pinned CONSTANT)
    Q_PROPERTY(MessageListRows* rows READ rows CONSTANT)
    // The share of each frame the received lines' work may take, for the
    // list that draws the rows.
    // (a FrameBudget)
    Q_PROPERTY(QObject* frameBudget READ frameBudgetObject CONSTANT)

public:
    static constexpr double kAwayThresholdPx = 24;
    static constexpr double kOlderHistoryBandPx = 200;
    static constexpr int kSnackMs = 2000;
    static constexpr int kBadgeCap = 99;
    static inline const QString kLeftText = QStringLiteral(
        "Esto solo afecta a este canal. Puedes unirte a otro canal o seguir conversando por privado.");
    static inline const QString kEmptyText = QStringLiteral("Selecciona un canal para comenzar a chatear");
    static inline const QString kTypingSuffix = QStringLiteral(" está escribiendo...");
    static inline const QString kIdleChannel = QStringLiteral("#idle");
    static inline const QColor kLightImageBase = QColor(0xFFDDDDDD);

    // The screen's counter of messages that arrived while scrolled away.
    struct NewMessageCounter {
        std::function<bool()> scrolledAway;
        std::function<int()> unseen;
        // Away from the newest message.
        std::function<void()> markAway;
        // Back at the newest message: not away, nothing unseen.
        std::function<void()> clear;
    };

    // The decisions of one scroll event.
    struct ScrollStep {
        bool markAway = false;
        bool clear = false;
        bool loadOlder = false;
        bool operator==(const ScrollStep&) const = default;
    };

    MessageAreaState(ProviderScope& scope, QObject* parent = nullptr);
    ~MessageAreaState() override;

    // The conversation on screen ("" for none).
    void setConversation(const QString& conversation);
    void setCounter(NewMessageCounter counter) { _counter = std::move(counter); }

    // --- decisions (tested without a window) ------------------------------
    // What one scroll event does: `offset` from the newest message,
    // `maxExtent` the scrollable length.
    static ScrollStep scrollStep(double offset, double maxExtent, bool away, int unseen, const QString& conversation,
                                 QStringView chanTypes = irc::kDefaultChanTypes);
    // The badge's count: "99+" from 100 on.
    Q_INVOKABLE static QString badgeText(int count);
    // The area's base colour for a theme background, with or without an
    // image, on a light or dark background.
    static QColor chatBackgroundColor(const QColor& background, bool hasImage, bool lightBackground);
    // The themed layer for a theme name.
    static QString themedBackgroundFor(const QString& themeName);
    // An emoji code put into the composer's text at the caret (a caret
    // below 0 or beyond the text is its end): {text, caret} with the caret
    // after the code.
    Q_INVOKABLE static QVariantMap insertAtCaret(const QString& text, int caret, const QString& code);

    // --- what it shows ------------------------------------------------------
    QString view() const { return _view; }
    QString conversation() const { return _conversation; }
    QString leftTitle() const { return QStringLiteral("Ya no estás en ") + _conversation; }
    QString backgroundImage() const { return _backgroundImage; }
    QColor baseColor() const { return _baseColor; }
    QString themedBackground() const { return _themedBackground; }
    bool showIdleClock() const { return showsIdleClock(_conversation); }
    // "#idle" in any letter case, and nothing else, has the idle clock.
    static bool showsIdleClock(const QString& conversation)
    {
        return conversation.toLower() == kIdleChannel;
    }
    bool historyLoading() const { return _historyLoading; }
    QString typingNick() const { return _typingNick; }
    QString typingText() const { return _typingNick.isEmpty() ? QString() : _typingNick + kTypingSuffix; }
    PinnedStripModel* pinned() { return &_pinned; }
    MessageListRows* rows() { return &_rows; }
    FrameBudget* frameBudget() const;
    QObject* frameBudgetObject() const { return frameBudget(); }

    // --- input ----------------------------------------------------------------
    // Every change of the list's scroll position.
    Q_INVOKABLE void onChatScroll(double offset, double maxExtent);
    // The new-messages badge: back to the newest message.
    Q_INVOKABLE void jumpToBottom();
    // "Enviar inmediatamente" and "Eliminar mensaje" of a pending message
    // (its conversation and pending id).
    Q_INVOKABLE void sendPendingNow(const QString& channel, const QString& pendingId);
    Q_INVOKABLE void removePending(const QString& channel, const QString& pendingId);
    // A GIF chosen in the picker goes to the conversation; false when
    // nothing could be sent.
    Q_INVOKABLE bool sendGif(const QString& address);
    // The gift picker's answer: id -1 closes it (true: close the picker);
    // a recipient opens the gift's confirmation; none asks for one.
    Q_INVOKABLE bool giftChosen(int giftId, const QString& giftName, const QString& recipient);

    // --- a row's own buttons (message_tile_actions.cpp); `row` is the index
    // in `rows`, a row no longer there does nothing ---
    // The bubble's push pin: the locally pinned list.
    Q_INVOKABLE void toggleLocalPin(int row);
    Q_INVOKABLE void toggleFavourite(int row);
    // The text on the clipboard and "Mensaje copiado al portapapeles".
    Q_INVOKABLE void copyMessage(int row);
    // The thread badge: the thread sheet of that message.
    Q_INVOKABLE void openThread(int row);
    // A tap on a row's nick or avatar: the user menu of the moderation
    // tools.
    Q_INVOKABLE void showUserMenu(const QString& nick);
    // The QML file of the card a feature registered for a row's look
    // (Radio/RadioCardRow.qml), under qrc:/qt/qml/Wyrmlight/; "" when no
    // feature registered one.
    Q_INVOKABLE QString cardSource(const QString& look) const;
    static constexpr int kCopySnackBarMs = 2000;

signals:
    void viewChanged();
    void backgroundChanged();
    void historyLoadingChanged();
    void typingChanged();
    // The list scrolls to its newest message (animated).
    void scrollToNewestRequested();
    // A snack bar: its text, how long it stays, a Material icon name ("" for
    // none) and its background colour ("" for the usual one).
    void snackBarRequested(const QString& text, int durationMs, const QString& icon, const QString& color);
    // A dialog or sheet of one message ("thread", ...) to open for a row.
    void messageOperationRequested(const QString& operation, int row);

private:
    void _syncView();
    void _syncBackground();
    void _syncHistoryLoading();
    void _syncTyping();
    void _syncRowInputs();
    void _syncMembers();

    ProviderScope& _scope;
    IRCService& _irc;
    NewMessageCounter _counter;
    PinnedStripModel _pinned;
    MessageListRows _rows;
    QString _conversation;
    QString _view = QStringLiteral("empty");
    QString _backgroundImage;
    QColor _baseColor;
    QString _themedBackground;
    bool _historyLoading = false;
    QString _typingNick;
    // The shown modes of the conversation's members, as last drawn.
    QHash<QString, QString> _memberModes;
};
