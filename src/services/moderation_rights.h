#pragma once

#include "app_export.h"
#include "utils/channel_names.h"

#include <QString>
#include <QStringView>

#include <map>
#include <optional>

class IRCChannel;

// Whether the own user moderates a channel: a channel name, its record and
// an own nick are needed; then an own prefix ranked half-operator or above
// in the channel's prefix model (owners and admins too) decides, and below
// that (a voice, no prefix) the IRC-operator status does.
APP_EXPORT bool moderatesChannel(const QString& channel, const IRCChannel* record,
                                 const std::optional<QString>& ownNick, bool isIrcOperator,
                                 QStringView chanTypes = irc::kDefaultChanTypes);

// The record of a conversation by name: the exact lower-case key first,
// then any key that differs only in letter case; null when there is none.
APP_EXPORT const IRCChannel* findChannelRecord(const std::map<QString, IRCChannel>& conversations,
                                               const QString& name);
