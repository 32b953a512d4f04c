#pragma once

#include "app_export.h"
#include "models/irc_message.h"

#include <QByteArrayView>
#include <QList>

#include <optional>

// Reads the stored message list (a JSON array of IRCMessage::toJson objects)
// straight from its UTF-8 bytes, in one pass and without building a
// QJsonDocument first.
//
// The result is the same list that QJsonDocument::fromJson followed by
// IRCMessage::fromJson on each element gives. The reader only takes the
// shapes the stored form is written in; for anything else (an unknown or
// repeated key, a value of another type, a message fromJson would refuse,
// unusual escapes or number forms, invalid UTF-8, bytes after the array...)
// it returns std::nullopt and the caller reads the text the general way,
// which then decides what the text means.
APP_EXPORT std::optional<QList<IRCMessage>> decodeStoredMessages(QByteArrayView json);
