#pragma once

// The network radio's fixed names. Channels and nicks are compared
// lower-cased (or case-insensitively); the station name exactly.

#include <QString>

namespace radio {

// The radio's listening channel.
inline const QString kChannel = QStringLiteral("#tessalyradio");
// The network station's own channel (its "salon").
inline const QString kStationChannel = QStringLiteral("#DirudozEvuze");
// The DJ robot that announces who is on air, and the song robot.
inline const QString kDjBotNick = QStringLiteral("quillon");
inline const QString kSongBotNick = QStringLiteral("tessalysong");
// The network's own station.
inline const QString kNetworkStationName = QStringLiteral("Tessaly_Radio");

} // namespace radio
