/*
 * Turns the radio's JSON reply into a status value, or into nothing plus a message in Spanish. The
 * reader checks keys for their kind, notes a failure and carries on, so the parse runs straight
 * through and looks at the flag at the end. Many keys are read just for that check and their
 * values dropped. A separate state type holds a status together with the loading flag, error and
 * fetch time around it.
 */
#include "models/tessaly_radio_status.h"

#include <QJsonArray>
#include <QJsonValue>

#include <cmath>
#include <limits>

namespace {

// Reads keys of one reply object by the kind they must have; the first
// value of another kind fails the whole reply. Absent and null read alike.
struct KindReader {
    // Not owned, and may be null when the caller wants no message.
    QString* error;
    bool failed = false;

    bool fail(const QString& path, const char* kind)
    {
        // Tested before the flag is set, so the message names the first wrong key in reading order
        // and later failures leave it alone.
        if (!failed && error)
            *error = QStringLiteral("Estado de radio con formato no válido: \"%1\" no es %2").arg(path, QLatin1String(kind));
        failed = true;
        return false;
    }

    static QJsonValue at(const QJsonObject& object, const char* key) { return object.value(QLatin1String(key)); }

    static QString pathOf(const char* parent, const char* key)
    {
        // "station" and "name" give "station.name"; without a parent the key stands alone.
        return parent ? QLatin1String(parent) + QLatin1Char('.') + QLatin1String(key) : QLatin1String(key);
    }

    std::optional<QString> text(const QJsonObject& object, const char* key, const char* parent = nullptr)
    {
        const QJsonValue v = at(object, key);
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        if (!v.isString()) {
            fail(pathOf(parent, key), "un texto");
            return std::nullopt;
        }
        return v.toString();
    }

    // Truncated towards zero. A number beyond the integer range cannot be a
    // time stamp or a count, so it fails like a wrong kind.
    std::optional<qint64> number(const QJsonObject& object, const char* key, const char* parent = nullptr)
    {
        const QJsonValue v = at(object, key);
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        if (!v.isDouble()) {
            fail(pathOf(parent, key), "un número");
            return std::nullopt;
        }
        // Truncating comes first, so 12.7 gives 12 and -1.9 gives -1. The range test must precede
        // the conversion, since converting a double outside the integer's range is undefined.
        const double d = std::trunc(v.toDouble());
        // 2^63 is exactly representable; everything below it converts.
        constexpr double kLimit = 9223372036854775808.0;
        // The bounds differ because the type is uneven: -2^63 is a valid qint64, while 2^63 is one
        // too many.
        if (!std::isfinite(d) || d >= kLimit || d < -kLimit) {
            fail(pathOf(parent, key), "un número representable");
            return std::nullopt;
        }
        return qint64(d);
    }

    // Absent: an empty object.
    QJsonObject object(const QJsonObject& object, const char* key)
    {
        const QJsonValue v = at(object, key);
        if (v.isUndefined() || v.isNull())
            return {};
        // A wrong kind also yields an empty object, so reads inside it see absent keys and the
        // parse can go on without special handling.
        if (!v.isObject()) {
            fail(QLatin1String(key), "un objeto");
            return {};
        }
        return v.toObject();
    }

    QJsonArray list(const QJsonObject& object, const char* key, const char* parent)
    {
        const QJsonValue v = at(object, key);
        if (v.isUndefined() || v.isNull())
            return {};
        if (!v.isArray()) {
            fail(pathOf(parent, key), "una lista");
            return {};
        }
        return v.toArray();
    }

    // Any value other than the boolean true is false; never fails.
    static bool flag(const QJsonObject& object, const char* key)
    {
        const QJsonValue v = at(object, key);
        return v.isBool() && v.toBool();
    }
};

} // namespace

TessalyQuillonCommand::TessalyQuillonCommand(QString command, QString description)
    : _command(std::move(command))
    , _description(std::move(description))
{
}

std::optional<TessalyQuillonCommand> TessalyQuillonCommand::fromJson(const QJsonObject& json, QString* error)
{
    // The path carries no list index, so a message such as "quillon.commands.command" tells which
    // key is wrong but not in which entry.
    KindReader r { error };
    const auto command = r.text(json, "command", "quillon.commands");
    const auto description = r.text(json, "description", "quillon.commands");
    if (r.failed)
        return std::nullopt;
    return TessalyQuillonCommand(command.value_or(QString()), description.value_or(QString()));
}

DirudozEvuzeStatus::DirudozEvuzeStatus(bool ok, qint64 serverTime, std::optional<QString> serverError, bool onAir,
                                       QString streamer, QString nowPlayingText, bool playingRequest)
    : _ok(ok)
    , _serverTime(serverTime)
    , _serverError(std::move(serverError))
    , _onAir(onAir)
    , _streamer(std::move(streamer))
    , _nowPlayingText(std::move(nowPlayingText))
    , _playingRequest(playingRequest)
{
}

std::optional<DirudozEvuzeStatus> DirudozEvuzeStatus::fromJson(const QJsonObject& json, QString* error)
{
    KindReader r { error };

    // The sections are fetched before any key inside them, so a section of the wrong kind is
    // reported ahead of a wrong text or number elsewhere.
    const QJsonObject station = r.object(json, "station");
    const QJsonObject live = r.object(json, "live");
    const QJsonObject nowPlaying = r.object(json, "now_playing");
    const QJsonObject playingNext = r.object(json, "playing_next");
    const QJsonObject listeners = r.object(json, "listeners");
    const QJsonObject stream = r.object(json, "stream");
    const QJsonObject quillon = r.object(json, "quillon");

    // The server's own error text is data: it is stored in the status and does not fail the parse.
    const auto serverError = r.text(json, "error");
    const auto fetchedAt = r.number(json, "fetched_at");
    // The result is unused on purpose; the call is there for the kind check, so a "channel"
    // holding a number rejects the reply.
    r.text(json, "channel");
    r.text(json, "dj_room");

    for (const char* key : { "name", "description", "listen_url", "public_player_url" })
        r.text(station, key, "station");

    r.text(live, "label", "live");
    const auto streamer = r.text(live, "streamer_name", "live");

    const auto display = r.text(nowPlaying, "display", "now_playing");
    for (const char* key : { "artist", "title", "art_url", "playlist", "elapsed_label", "remaining_label" })
        r.text(nowPlaying, key, "now_playing");

    r.text(playingNext, "display", "playing_next");

    r.number(listeners, "current", "listeners");
    r.number(listeners, "unique", "listeners");
    r.number(stream, "bitrate", "stream");
    r.text(stream, "format", "stream");

    // The robot's commands are checked and then dropped: nothing shows them.
    // Entries that are not objects are skipped.
    for (const QJsonValue entry : r.list(quillon, "commands", "quillon")) {
        // The entry is parsed with a reader of its own, so its failure has to be carried over to
        // this one. It gets the error pointer only while nothing has failed yet, or its message
        // would replace the first one.
        if (entry.isObject() && !TessalyQuillonCommand::fromJson(entry.toObject(), r.failed ? nullptr : error))
            r.failed = true;
    }

    // From here on a missing value is merely absent: "fetched_at" becomes 0, the streamer and song
    // texts become empty, and only the server error stays optional.
    if (r.failed)
        return std::nullopt;
    return DirudozEvuzeStatus(KindReader::flag(json, "ok"), fetchedAt.value_or(0), serverError,
                              KindReader::flag(live, "is_live"), streamer.value_or(QString()), display.value_or(QString()),
                              KindReader::flag(nowPlaying, "is_request"));
}

DirudozEvuzeStatusState::DirudozEvuzeStatusState(std::optional<DirudozEvuzeStatus> status, bool isLoading,
                                                 std::optional<QString> error, std::optional<QDateTime> lastFetch)
    : _status(std::move(status))
    , _isLoading(isLoading)
    , _error(std::move(error))
    , _lastFetch(std::move(lastFetch))
{
}

// The status and the fetch time are carried over, so starting a reload or noting an error leaves
// the last status in place. `clearError` outranks a given `error`.
DirudozEvuzeStatusState DirudozEvuzeStatusState::copyWith(bool loading, std::optional<QString> error, bool clearError) const
{
    return DirudozEvuzeStatusState(_status, loading, clearError ? std::nullopt : std::move(error), _lastFetch);
}
