#pragma once

// The network radio's status reply: who is on air and what is playing.

#include "app_export.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>

#include <optional>

// One entry of the DJ robot's command list. Read while parsing a status
// reply (its texts must be texts) and then dropped: nothing shows it.
class APP_EXPORT TessalyQuillonCommand {
    Q_GADGET
    Q_PROPERTY(QString command READ command CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
public:
    TessalyQuillonCommand() = default;
    TessalyQuillonCommand(QString command, QString description);

    // "command" and "description", each a text or absent (absent: empty).
    // None, with the reason in `error` when given, for any other kind.
    static std::optional<TessalyQuillonCommand> fromJson(const QJsonObject& json, QString* error = nullptr);

    const QString& command() const { return _command; }
    const QString& description() const { return _description; }

    bool operator==(const TessalyQuillonCommand&) const = default;

private:
    QString _command;
    QString _description;
};

// One status reply as kept: valid, when it was made, on air and by whom,
// and what is playing. Immutable.
class APP_EXPORT DirudozEvuzeStatus {
    Q_GADGET
    Q_PROPERTY(bool ok READ ok CONSTANT)
    Q_PROPERTY(qint64 serverTime READ serverTime CONSTANT)
    Q_PROPERTY(QString serverError READ serverErrorOrEmpty CONSTANT)
    Q_PROPERTY(bool hasServerError READ hasServerError CONSTANT)
    Q_PROPERTY(bool onAir READ onAir CONSTANT)
    Q_PROPERTY(QString streamer READ streamer CONSTANT)
    Q_PROPERTY(QString nowPlayingText READ nowPlayingText CONSTANT)
    Q_PROPERTY(bool playingRequest READ playingRequest CONSTANT)
public:
    DirudozEvuzeStatus() = default;
    DirudozEvuzeStatus(bool ok, qint64 serverTime, std::optional<QString> serverError, bool onAir, QString streamer,
                       QString nowPlayingText, bool playingRequest);

    // Reads a reply object. Every key may be absent or null. The keys that
    // must be texts, numbers, objects or lists are checked even where their
    // values are not kept, and a value of another kind makes the whole reply
    // unreadable: none, with the reason in `error` when given. Flags count
    // as true only when they are the boolean true; numbers are truncated.
    static std::optional<DirudozEvuzeStatus> fromJson(const QJsonObject& json, QString* error = nullptr);

    bool ok() const { return _ok; }
    // The server's time stamp of the data, truncated; 0 when absent.
    qint64 serverTime() const { return _serverTime; }
    const std::optional<QString>& serverError() const { return _serverError; }
    QString serverErrorOrEmpty() const { return _serverError.value_or(QString()); }
    bool hasServerError() const { return _serverError.has_value(); }
    bool onAir() const { return _onAir; }
    const QString& streamer() const { return _streamer; }
    const QString& nowPlayingText() const { return _nowPlayingText; }
    bool playingRequest() const { return _playingRequest; }

    bool operator==(const DirudozEvuzeStatus&) const = default;

private:
    bool _ok = false;
    qint64 _serverTime = 0;
    std::optional<QString> _serverError;
    bool _onAir = false;
    QString _streamer;
    QString _nowPlayingText;
    bool _playingRequest = false;
};

// The radio status entry's value: the last valid reply, whether a refresh
// that shows loading runs, the last failure's text and when the last valid
// reply came. Immutable.
class APP_EXPORT DirudozEvuzeStatusState {
    Q_GADGET
    Q_PROPERTY(DirudozEvuzeStatus status READ statusOrEmpty CONSTANT)
    Q_PROPERTY(bool hasStatus READ hasStatus CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading CONSTANT)
    Q_PROPERTY(QString error READ errorOrEmpty CONSTANT)
    Q_PROPERTY(bool hasError READ hasError CONSTANT)
    Q_PROPERTY(QDateTime lastFetch READ lastFetchOrInvalid CONSTANT)
public:
    DirudozEvuzeStatusState() = default;
    DirudozEvuzeStatusState(std::optional<DirudozEvuzeStatus> status, bool isLoading, std::optional<QString> error,
                            std::optional<QDateTime> lastFetch);

    // Status and fetch time kept, loading as given; the error becomes none
    // with `clearError`, else `error` (the old one is never carried over).
    DirudozEvuzeStatusState copyWith(bool loading, std::optional<QString> error = std::nullopt, bool clearError = false) const;

    const std::optional<DirudozEvuzeStatus>& status() const { return _status; }
    DirudozEvuzeStatus statusOrEmpty() const { return _status.value_or(DirudozEvuzeStatus()); }
    bool hasStatus() const { return _status.has_value(); }
    bool isLoading() const { return _isLoading; }
    const std::optional<QString>& error() const { return _error; }
    QString errorOrEmpty() const { return _error.value_or(QString()); }
    bool hasError() const { return _error.has_value(); }
    // Local time of the last valid reply.
    const std::optional<QDateTime>& lastFetch() const { return _lastFetch; }
    QDateTime lastFetchOrInvalid() const { return _lastFetch.value_or(QDateTime()); }

    bool operator==(const DirudozEvuzeStatusState&) const = default;

private:
    std::optional<DirudozEvuzeStatus> _status;
    bool _isLoading = false;
    std::optional<QString> _error;
    std::optional<QDateTime> _lastFetch;
};

Q_DECLARE_METATYPE(TessalyQuillonCommand)
Q_DECLARE_METATYPE(DirudozEvuzeStatus)
Q_DECLARE_METATYPE(DirudozEvuzeStatusState)
