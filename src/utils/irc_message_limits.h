#pragma once

#include "app_export.h"

#include <QString>
#include <QStringList>
#include <QStringView>

// Byte budgets and wire forms of outgoing chat lines.

// The byte that opens and closes a CTCP message ("\x01ACTION waves\x01").
inline constexpr QChar kCtcp { 0x01 };

// An IRC line holds at most this many bytes before its CR LF.
inline constexpr int kIrcLineMaxBytes = 510;
// A chat line carries at least this much text, whatever the relay reserve
// says: a prefix too long to leave room is for the server to refuse, never
// a reason to send a text one byte per line.
inline constexpr int kMinLineTextBytes = 100;

// Bytes left for the text of "PRIVMSG " + trimmed target + " :" + text
// + extraSuffix within the line budget; never below 0. 495 for "#abcd".
APP_EXPORT int ircPrivmsgMaxPayloadBytes(QStringView target, QStringView extraSuffix = {});
// The same for "NOTICE " + trimmed target + " :" + text.
APP_EXPORT int ircNoticeMaxPayloadBytes(QStringView target);

// Cuts `text` into pieces of at most `maxBytes` UTF-8 bytes, only between
// whole characters (code points). A text that fits, or a budget of 0 or less,
// gives the text unchanged as the only piece. A character longer than the
// whole budget is kept whole in a piece of its own rather than broken.
APP_EXPORT QStringList chunkUtf8ByBytes(const QString& text, int maxBytes);

// Line breaks travel inside one IRC message as U+E000: CR LF becomes LF, then
// a lone CR becomes LF, then every LF becomes U+E000.
APP_EXPORT QString encodeMultilineForWire(const QString& text);
// Every U+E000 back to LF.
APP_EXPORT QString decodeMultilineFromWire(const QString& text);

// IRCv3 tag value escaping: "\" to "\\", ";" to "\:", space to "\s", CR to
// "\r", LF to "\n", in that order.
APP_EXPORT QString escapeTagValue(QStringView value);

// The complete PRIVMSG lines (without CR LF) that carry `text` to `target`:
// line breaks encoded, cut to the line budget. With a reply id and
// `useReplyTag` (the server enabled "message-tags") every line begins with
// "@+draft/reply-msgid=" + escaped id + " "; with a reply id and no tag the
// first line ends with " [reply:" + id + "]". Empty when the encoded text is
// blank: there is nothing to send.
APP_EXPORT QStringList privmsgWireLines(QStringView target, const QString& text,
                                        const QString& replyToMessageId = QString(),
                                        bool useReplyTag = false, int relayReserveBytes = 0);
// The NOTICE lines for `text` to `target`: line breaks encoded, cut to the
// NOTICE budget, empty pieces left out; empty when the encoded text is blank.
APP_EXPORT QStringList noticeWireLines(QStringView target, const QString& text, int relayReserveBytes = 0);

// A received chat text with its in-band reply marker taken off.
struct ReplySuffix {
    QString text;    // the text, trimmed, without the marker
    QString replyId; // null when the text carried no marker
};
// Recognises a trailing "[reply:" + id + "]" (id: one or more characters
// other than "]") at the end of the trimmed text; the marker and any blanks
// before it are removed and the rest trimmed. Without a marker the text is
// returned unchanged.
APP_EXPORT ReplySuffix takeReplySuffix(QStringView text);
