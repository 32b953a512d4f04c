#pragma once

#include "app_export.h"
#include "providers/user_actions.h"
#include "utils/channel_names.h"
#include "utils/listener_list.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <map>
#include <optional>

class IRCChannel;
class IRCService;
namespace shell {
class Router;
}
class ProviderScope;

// The topic bar above the messages: which of its three forms shows for the
// conversation on screen and with what, the two tests it rests on (is the
// own user a moderator of the channel, has the channel a key), its tools and
// its two dialogs (the channel key, clearing a channel's stored history).
//
//   A  a channel with a topic (also a private conversation whose record
//      has one): the topic, badges, key button, moderation menu, mass
//      scare, clear history;
//   B  a channel without a topic: "Sin tema establecido", the translation
//      badge, mass scare, clear history;
//   C  a private conversation without a topic: "Mensaje Privado con " and
//      the nick, WHOIS, the ignore toggle, clear the private history.
//
// It follows the conversation map, the translation switches, the own nick
// and the engine's IRC-operator status, and announces a change only when
// something the bar shows changed. TopicBar.qml draws it.
class APP_EXPORT TopicBarState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the chat screen's state")

    // "" without a conversation, else "A", "B" or "C".
    Q_PROPERTY(QString form READ form NOTIFY changed)
    Q_PROPERTY(QString conversation READ conversation NOTIFY changed)
    // The topic (form A), as the engine keeps it: formatting codes left out.
    Q_PROPERTY(QString topic READ topic NOTIFY changed)
    Q_PROPERTY(bool officialBadge READ officialBadge NOTIFY changed)
    Q_PROPERTY(bool translationBadge READ translationBadge NOTIFY changed)
    Q_PROPERTY(bool showKeyButton READ showKeyButton NOTIFY changed)
    Q_PROPERTY(bool showModerationMenu READ showModerationMenu NOTIFY changed)
    // Form C: whether the peer is on the ignore list (the toggle's look).
    Q_PROPERTY(bool peerIgnored READ peerIgnored NOTIFY changed)
    // The clear-history button's tooltip for the conversation's kind.
    Q_PROPERTY(QString clearHistoryTooltip READ clearHistoryTooltip NOTIFY changed)

    // The open (or last opened) key dialog: title, the stored key ("" when
    // none is stored) and the text shown in its box.
    Q_PROPERTY(QString keyDialogTitle READ keyDialogTitle NOTIFY keyDialogChanged)
    Q_PROPERTY(QString keyDialogKey READ keyDialogKey NOTIFY keyDialogChanged)
    Q_PROPERTY(QString keyDialogShownKey READ keyDialogShownKey NOTIFY keyDialogChanged)
    // The open (or last opened) clear-history confirmation: its channel and text.
    Q_PROPERTY(QString clearDialogChannel READ clearDialogChannel NOTIFY clearDialogChanged)
    Q_PROPERTY(QString clearDialogText READ clearDialogText NOTIFY clearDialogChanged)

public:
    static inline const QString kOfficialChannel = QStringLiteral("#orbelnet");
    static inline const QString kNoTopicText = QStringLiteral("Sin tema establecido");
    static inline const QString kPrivateWithText = QStringLiteral("Mensaje Privado con ");
    static inline const QString kKeyDialogText
        = QStringLiteral("Esta sala tiene contraseña. Compártela con las personas que quieras que puedan entrar.");
    static inline const QString kNoStoredKeyText = QStringLiteral("(clave no guardada localmente)");
    static inline const QString kKeyCopiedText = QStringLiteral("Clave copiada al portapapeles");
    static constexpr int kSnackMs = 2000;
    // A refusal that needs reading (a robot asked for its WHOIS).
    static constexpr int kLongSnackMs = 3000;
    static inline const QString kMassScareSentText = QStringLiteral("Susto masivo enviado al canal");
    static inline const QString kMassScareNotSentText = QStringLiteral("No se envió el susto: no estás conectado.");
    static constexpr int kClearResultSnackMs = 3000;
    static inline const QString kSuccessColor = QStringLiteral("#4caf50");
    static inline const QString kErrorColor = QStringLiteral("#f44336");

    TopicBarState(ProviderScope& scope, QObject* parent = nullptr);
    ~TopicBarState() override;

    // The conversation on screen ("" for none).
    void setConversation(const QString& conversation);

    // Where "Copiar" puts the key (the system clipboard unless set).
    void setClipboardWriter(std::function<void(const QString&)> write) { _writeClipboard = std::move(write); }

    // --- decisions (tested without a window) ------------------------------
    // The form for a conversation and its record's topic.
    static QString formFor(const QString& conversation, const std::optional<QString>& topic,
                           QStringView chanTypes = irc::kDefaultChanTypes);
    // The record of a conversation: the exact lower-cased key, else the
    // first key equal to the name ignoring case; none without one.
    static const IRCChannel* findRecord(const std::map<QString, IRCChannel>& conversations, const QString& name);
    // Whether the own user moderates the channel (moderatesChannel: the
    // rule the user menu's moderation block follows too).
    static bool isCurrentUserModerator(const QString& channel, const IRCChannel* record,
                                       const std::optional<QString>& ownNick, bool isIrcOperator,
                                       QStringView chanTypes = irc::kDefaultChanTypes);
    // A record with a stored key (any text) or the mode "k".
    static bool channelHasKey(const IRCChannel* record);
    static QString clearChannelHistoryText(const QString& channel);

    // --- what the bar shows --------------------------------------------------
    QString form() const { return _shown.form; }
    QString conversation() const { return _conversation; }
    QString topic() const { return _shown.topic; }
    bool officialBadge() const { return _shown.officialBadge; }
    bool translationBadge() const { return _shown.translationBadge; }
    bool showKeyButton() const { return _shown.keyButton; }
    bool showModerationMenu() const { return _shown.moderationMenu; }
    bool peerIgnored() const { return _shown.peerIgnored; }
    QString clearHistoryTooltip() const;
    QString keyDialogTitle() const { return _keyDialogTitle; }
    QString keyDialogKey() const { return _keyDialogKey; }
    QString keyDialogShownKey() const { return _keyDialogKey.isEmpty() ? kNoStoredKeyText : _keyDialogKey; }
    QString clearDialogChannel() const { return _clearDialogChannel; }
    QString clearDialogText() const { return clearChannelHistoryText(_clearDialogChannel); }

    // --- input ------------------------------------------------------------------
    // The moderation menu's rows as it opens ({label, value, icon}): the key
    // row only when the channel has a key at that moment.
    Q_INVOKABLE QVariantList moderationMenuItems() const;
    // A row of the moderation menu was chosen ("modes", "bans", "key").
    Q_INVOKABLE void chooseModerationItem(const QString& value);
    // The key button and the menu's key row.
    Q_INVOKABLE void openKeyDialog();
    // "Copiar" of the key dialog (the dialog closes itself).
    Q_INVOKABLE void copyKey();
    // The mass-scare button.
    Q_INVOKABLE void sendMassScare();
    // The clear-history button: the channel's confirmation, or the private
    // one's.
    Q_INVOKABLE void requestClearHistory();
    // The same confirmation for a named channel (the channel settings menu's
    // "Borrar Historial del Canal"); nothing for a name that is no channel.
    Q_INVOKABLE void requestClearChannelHistory(const QString& channel);
    // "Borrar" of the channel's confirmation.
    Q_INVOKABLE void confirmClearChannelHistory();
    // Form C: WHOIS of the peer, then its result window.
    Q_INVOKABLE void requestWhois();
    // Form C: the ignore toggle, by the state shown.
    Q_INVOKABLE void toggleIgnore();

signals:
    void changed();
    void keyDialogChanged();
    void clearDialogChanged();
    void keyDialogRequested();
    void clearChannelHistoryDialogRequested();
    // A snack bar: its text, how long it stays, a Material icon name ("" for
    // none) and its background colour ("" for the usual one).
    void snackBarRequested(const QString& text, int durationMs, const QString& icon, const QString& color);
    // A channel's stored history was cleared (lower-cased name): what the
    // screen preloaded of it goes too.
    void channelHistoryCleared(const QString& channel);

private:
    struct Shown {
        QString form;
        QString topic;
        bool officialBadge = false;
        bool translationBadge = false;
        bool keyButton = false;
        bool moderationMenu = false;
        bool peerIgnored = false;
        bool operator==(const Shown&) const = default;
    };
    void _refresh();
    // An action of the action table on the private peer, with its feedback;
    // true when its line went out.
    bool _runAction(user_actions::Action action);
    Shown _compute() const;
    const IRCChannel* _record() const;
    void _snack(const QString& text, int durationMs, const QString& icon = QString(), const QString& color = QString());

    ProviderScope& _scope;
    IRCService& _irc;
    shell::Router& _shell;
    std::function<void(const QString&)> _writeClipboard;
    QString _conversation;
    Shown _shown;
    QString _keyDialogTitle;
    QString _keyDialogKey;
    QString _clearDialogChannel;
    ListenerHandle _ircOpHandle = 0;
};
