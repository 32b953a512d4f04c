#pragma once

// A voice or stream room of the network's voice-room web API and the
// people in it, as the room list gives them.

#include "app_export.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

class APP_EXPORT VoiceParticipant {
public:
    QString nick;
    QString role = QStringLiteral("voice"); // "voice", "streamer" or "viewer"
    bool hand = false;                      // hand raised
    qint64 joinedAt = 0;                    // the server's stamp, untouched

    bool isStreamer() const { return role == QLatin1String("streamer"); }

    // Absent or null keys take their defaults; the flag is set only by the
    // JSON boolean true, and a stamp that is not an integer reads as 0.
    // None when `nick` or `role` holds a value of another type (a list
    // answer with such an entry is refused whole).
    static std::optional<VoiceParticipant> fromJson(const QJsonObject& json);
    // {"nick", "role", "hand", "joinedAt"} in that order.
    QByteArray toJson() const;

    bool operator==(const VoiceParticipant&) const = default;
};

class APP_EXPORT VoiceRoom {
public:
    QString id;
    QString name;
    QString mode = QStringLiteral("voz"); // "voz" or "stream"
    QString owner;
    bool hasPassword = false;
    QList<VoiceParticipant> participants;

    bool isStream() const { return mode == QLatin1String("stream"); }

    // The same reading as the participant's; entries of `participants` that
    // are not objects are skipped. None when a text key or `participants`
    // holds a value of another type, or a participant is refused.
    static std::optional<VoiceRoom> fromJson(const QJsonObject& json);

    bool operator==(const VoiceRoom&) const = default;
};
