#pragma once

// Reading the radio DJ robot's lines in the radio channel: who is on air.

#include "app_export.h"
#include "models/irc_message.h"
#include "providers/messages_provider.h"
#include "providers/provider_scope.h"

#include <QString>

#include <memory>
#include <optional>
#include <variant>

// The line without colour codes (also the hexadecimal ones), control
// characters and U+FFFD; blank runs made one space; trimmed.
APP_EXPORT QString stripTessalyIrcFormatting(const QString& text);

// The DJ named by an on-air announcement or by a DJ-off announcement
// (raw line text; stripped here).
APP_EXPORT std::optional<QString> parseDirudozEvuzeLiveDjName(const QString& text);
APP_EXPORT std::optional<QString> parseDirudozEvuzeDjOffName(const QString& text);

// Announcements of the DJ robot in the radio channel (any other sender,
// channel or a system line: false).
APP_EXPORT bool isDirudozEvuzeDjLiveQuillonMessage(const IRCMessage& message);
APP_EXPORT bool isDirudozEvuzeDjOffQuillonMessage(const IRCMessage& message);

// What one robot line says about the DJ.
struct TessalyDjUpdateLive {
    QString name; // trimmed, not empty
    bool operator==(const TessalyDjUpdateLive&) const = default;
};
struct TessalyDjUpdateClearDj {
    bool operator==(const TessalyDjUpdateClearDj&) const = default;
};
struct TessalyDjUpdateClear {
    bool operator==(const TessalyDjUpdateClear&) const = default;
};
using TessalyDjUpdate = std::variant<TessalyDjUpdateLive, TessalyDjUpdateClearDj, TessalyDjUpdateClear>;

APP_EXPORT std::optional<TessalyDjUpdate> parseDirudozEvuzeDjQuillonMessage(const IRCMessage& message);

// The nick of the DJ on air, or none. The status reply's streamer wins
// over the name read from the robot's lines.
class APP_EXPORT DirudozEvuzeLiveDjNotifier final : public Notifier<std::optional<QString>>, public LiveDjDetector {
    Q_OBJECT
public:
    // With a store, this holder is its DJ detector until it ends (the
    // store must outlive it).
    explicit DirudozEvuzeLiveDjNotifier(MessagesNotifier* store = nullptr);
    ~DirudozEvuzeLiveDjNotifier() override;

    // One newly stored line.
    void processQuillonMessage(const IRCMessage& message) override;
    // The streamer of the latest good status reply (none, or blanks: nobody).
    void applyLiveStreamer(const std::optional<QString>& name);

private:
    void _recompute();
    MessagesNotifier* _store = nullptr;
    std::optional<QString> _apiDjName;
    std::optional<QString> _chatDjName;
};

// Reading it makes the message store hand every newly stored line to it,
// for as long as both live.
APP_EXPORT std::unique_ptr<DirudozEvuzeLiveDjNotifier> createDirudozEvuzeLiveDjNotifier(ProviderScope& scope);

APP_EXPORT inline const Provider<DirudozEvuzeLiveDjNotifier> dirudozEvuzeLiveDjProvider {
    "dirudozEvuzeLiveDjProvider",
    createDirudozEvuzeLiveDjNotifier,
};
