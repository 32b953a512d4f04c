#include "models/voice_channel.h"

// Filled in with the voice-room service.
std::optional<VoiceParticipant> VoiceParticipant::fromJson(const QJsonObject&)
{
    return std::nullopt;
}

QByteArray VoiceParticipant::toJson() const
{
    return {};
}

std::optional<VoiceRoom> VoiceRoom::fromJson(const QJsonObject&)
{
    return std::nullopt;
}
