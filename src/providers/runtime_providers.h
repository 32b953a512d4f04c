#pragma once

// What the screens share about the running session: the nick-style web
// client, the conversation on screen, the own nick, the hand-over channels,
// the own away state, the default away text and the connection debug log.
// Everything but the default away text is memory only.

#include "app_export.h"
#include "providers/provider_scope.h"
#include "services/irc/received_line_sink.h"
#include "services/nick_style_service.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class IRCService;
class TimeSource;
class Timer;

// --- nick styles --------------------------------------------------------------

// The web client of the published nick styles; it holds no state of its own.
APP_EXPORT inline const Provider<NickStyleService> nickStyleServiceProvider {
    "nickStyleServiceProvider",
    [](ProviderScope& scope) { return std::make_unique<NickStyleService>(scope.time()); },
};

// --- simple entries: any screen reads and replaces the value ---------------

using OptionalTextNotifier = Notifier<std::optional<QString>>;
using TextListNotifier = Notifier<QStringList>;
using FlagNotifier = Notifier<bool>;

// The conversation on screen (a "#channel" or a nick), as its writer gave it.
APP_EXPORT inline const Provider<OptionalTextNotifier> currentChannelProvider {
    "currentChannelProvider",
    [](ProviderScope&) { return std::make_unique<OptionalTextNotifier>(std::nullopt); },
};
// The own nick.
APP_EXPORT inline const Provider<OptionalTextNotifier> currentNicknameProvider {
    "currentNicknameProvider",
    [](ProviderScope&) { return std::make_unique<OptionalTextNotifier>(std::nullopt); },
};
// The conversation last put on screen.
APP_EXPORT inline const Provider<OptionalTextNotifier> lastChannelProvider {
    "lastChannelProvider",
    [](ProviderScope&) { return std::make_unique<OptionalTextNotifier>(std::nullopt); },
};
// Channels handed from a server switch to the next connect.
APP_EXPORT inline const Provider<TextListNotifier> autoJoinChannelsProvider {
    "autoJoinChannelsProvider",
    [](ProviderScope&) { return std::make_unique<TextListNotifier>(QStringList {}); },
};
// Whether the chat screen may open the nick-identify dialog by itself.
APP_EXPORT inline const Provider<FlagNotifier> nickIdentifyModalAllowedProvider {
    "nickIdentifyModalAllowedProvider",
    [](ProviderScope&) { return std::make_unique<FlagNotifier>(false); },
};

// --- own away state ------------------------------------------------------------------

class APP_EXPORT UserAwayStatus {
public:
    UserAwayStatus() = default;
    UserAwayStatus(bool isAway, std::optional<QString> awayMessage)
        : _isAway(isAway)
        , _awayMessage(std::move(awayMessage))
    {
    }

    bool isAway() const { return _isAway; }
    const std::optional<QString>& awayMessage() const { return _awayMessage; }

    // The given flag; the given text, or the current one when none is given.
    UserAwayStatus copyWith(const std::optional<QString>& awayMessage, bool isAway) const
    {
        return UserAwayStatus(isAway, awayMessage ? awayMessage : _awayMessage);
    }

private:
    bool _isAway = false;
    std::optional<QString> _awayMessage;
};

class APP_EXPORT UserAwayStatusNotifier : public Notifier<UserAwayStatus> {
    Q_OBJECT
public:
    UserAwayStatusNotifier() = default;
    void setAway(const std::optional<QString>& text);
    void setBack();
};

// --- default away text (stored) ---------------------------------------------------

class APP_EXPORT DefaultAwayMessageNotifier : public Notifier<std::optional<QString>> {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("default_away_message");

    // Starts empty and loads the stored text on the next turn of the event
    // loop, handing it to the engine too.
    explicit DefaultAwayMessageNotifier(ProviderScope& scope);

    // Stores the text (none or empty removes the key) and gives it to the
    // engine; storage failures are swallowed.
    void setMessage(const std::optional<QString>& text);

private:
    void _load();
    ProviderScope& _scope;
    bool _setBeforeLoad = false;
};

// --- connection debug log -----------------------------------------------------------

// The connection log: the newest kMaxLines received lines, read as
// "[HH:mm:ss] text" lines, oldest first, with service secrets masked.
//
// The engine hands over every received line, so taking one must cost next
// to nothing: a line goes as it came into a fixed ring with its receive
// time, and is masked and stamped only when the log is read. changed() is
// coalesced: at most once per kNotifyDelayMs (about a frame) while lines
// arrive; a reader opening the log reads the lines held at that moment.
class APP_EXPORT DebugLogNotifier : public NotifierBase, public ReceivedLineSink {
    Q_OBJECT
public:
    static constexpr qsizetype kMaxLines = 1000;
    static constexpr qint64 kNotifyDelayMs = 16;

    explicit DebugLogNotifier(TimeSource& time);
    ~DebugLogNotifier() override;
    // The scope's log: from its first read on, every text the scope's engine
    // receives becomes a line.
    static std::unique_ptr<DebugLogNotifier> create(ProviderScope& scope);
    void addLog(const QString& text);
    // A line received at `atMs` (UTC ms since the epoch).
    void addLog(const QString& text, qint64 atMs);
    void receivedLine(const QString& text, qint64 atMs) override { addLog(text, atMs); }

    // The lines now held, masked and stamped; the reader's own copy.
    QStringList state() const;

private:
    struct Entry {
        QString text;
        qint64 atMs = 0;
    };
    void _announce();

    TimeSource& _time;
    std::unique_ptr<Timer> _notify;
    std::vector<Entry> _ring;
    qsizetype _next = 0;
    qsizetype _count = 0;
    // A changed() is due: lines came since the last one.
    bool _pending = false;
    mutable QStringList _shown;
    mutable bool _shownCurrent = true;
    IRCService* _engine = nullptr;
};

// --- tokens of the holders ---------------------------------------------------------

APP_EXPORT inline const Provider<UserAwayStatusNotifier> userAwayStatusProvider {
    "userAwayStatusProvider",
    [](ProviderScope&) { return std::make_unique<UserAwayStatusNotifier>(); },
};
APP_EXPORT inline const Provider<DefaultAwayMessageNotifier> defaultAwayMessageProvider {
    "defaultAwayMessageProvider",
    [](ProviderScope& scope) { return std::make_unique<DefaultAwayMessageNotifier>(scope); },
};
APP_EXPORT inline const Provider<DebugLogNotifier> debugLogProvider {
    "debugLogProvider",
    [](ProviderScope& scope) { return DebugLogNotifier::create(scope); },
};
