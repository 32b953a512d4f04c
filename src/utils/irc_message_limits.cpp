#include "utils/irc_message_limits.h"

#include <QByteArray>

#include <algorithm>

namespace {

constexpr char16_t kWireLineBreak = 0xE000;

// UTF-8 length of `s` as QString::toUtf8 writes it, without encoding it.
// A lone surrogate is written as a replacement character (3 bytes).
qsizetype utf8Length(QStringView s)
{
    qsizetype bytes = 0;
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (c < 0x80) {
            bytes += 1;
        } else if (c < 0x800) {
            bytes += 2;
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1].unicode())) {
            bytes += 4;
            ++i;
        } else {
            bytes += 3;
        }
    }
    return bytes;
}

int clampBudget(qsizetype used)
{
    const qsizetype left = kIrcLineMaxBytes - used;
    return left > 0 ? int(left) : 0;
}

inline bool isContinuation(char b)
{
    return (uchar(b) & 0xC0) == 0x80;
}

// End of the next piece of `bytes` that starts at `start`: at most `max`
// bytes, never inside a UTF-8 sequence. When the budget cannot hold even the
// first character, that character alone.
qsizetype cutEnd(const QByteArray& bytes, qsizetype start, qsizetype max)
{
    const qsizetype n = bytes.size();
    if (max <= 0 || n - start <= max)
        return n;
    qsizetype end = start + max;
    while (end > start && isContinuation(bytes[end]))
        --end;
    if (end == start) {
        end = start + 1;
        while (end < n && isContinuation(bytes[end]))
            ++end;
    }
    return end;
}

// The wire body of a chat text, or a null string when the text holds nothing
// but blanks and line breaks: such a text sends nothing.
QString nonBlankBody(const QString& text)
{
    const bool blank = std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.isSpace() || c == QChar(kWireLineBreak);
    });
    return blank ? QString() : encodeMultilineForWire(text);
}

} // namespace

int ircPrivmsgMaxPayloadBytes(QStringView target, QStringView extraSuffix)
{
    // "PRIVMSG " + target + " :"
    return clampBudget(8 + utf8Length(target.trimmed()) + 2 + utf8Length(extraSuffix));
}

int ircNoticeMaxPayloadBytes(QStringView target)
{
    // "NOTICE " + target + " :"
    return clampBudget(7 + utf8Length(target.trimmed()) + 2);
}

QStringList chunkUtf8ByBytes(const QString& text, int maxBytes)
{
    if (maxBytes <= 0 || utf8Length(text) <= maxBytes)
        return { text };
    const QByteArray bytes = text.toUtf8();
    QStringList pieces;
    for (qsizetype start = 0; start < bytes.size();) {
        const qsizetype end = cutEnd(bytes, start, maxBytes);
        pieces.append(QString::fromUtf8(bytes.constData() + start, end - start));
        start = end;
    }
    return pieces;
}

QString encodeMultilineForWire(const QString& text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            // CR LF is one break; a CR on its own is one too, so that no CR
            // ever reaches the wire inside a chat line.
            if (i + 1 < n && text[i + 1] == u'\n')
                ++i;
            out.append(QChar(kWireLineBreak));
        } else if (c == u'\n') {
            out.append(QChar(kWireLineBreak));
        } else {
            out.append(c);
        }
    }
    return out;
}

QString decodeMultilineFromWire(const QString& text)
{
    QString out = text;
    out.replace(QChar(kWireLineBreak), QChar(u'\n'));
    return out;
}

QString escapeTagValue(QStringView value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'\\': out.append(u"\\\\"); break;
        case u';': out.append(u"\\:"); break;
        case u' ': out.append(u"\\s"); break;
        case u'\r': out.append(u"\\r"); break;
        case u'\n': out.append(u"\\n"); break;
        default: out.append(c); break;
        }
    }
    return out;
}

QStringList privmsgWireLines(QStringView target, const QString& text, const QString& replyToMessageId,
                             bool useReplyTag, int relayReserveBytes)
{
    const QString body = nonBlankBody(text);
    if (body.isEmpty())
        return {};

    const bool hasReply = !replyToMessageId.isEmpty();
    const bool useTag = hasReply && useReplyTag;
    const QString tagPrefix = useTag
        ? QStringLiteral("@+draft/reply-msgid=") + escapeTagValue(replyToMessageId) + u' '
        : QString();
    const QString suffix = hasReply && !useTag
        ? QStringLiteral(" [reply:") + replyToMessageId + u']'
        : QString();
    const QStringView marker = useTag ? QStringView(tagPrefix).chopped(1) : QStringView(suffix);
    // Peers see the line with the sender's ":nick!user@host " in front; the
    // reserve keeps that relayed line within the server's limit too.
    const int firstBudget = std::max(kMinLineTextBytes, ircPrivmsgMaxPayloadBytes(target, marker) - relayReserveBytes);
    const int laterBudget = std::max(kMinLineTextBytes, ircPrivmsgMaxPayloadBytes(target) - relayReserveBytes);

    QString head = tagPrefix;
    head += u"PRIVMSG ";
    head += target;
    head += u" :";

    // Encoded once; each line takes the next piece of the remaining bytes.
    const QByteArray bytes = body.toUtf8();
    QStringList lines;
    for (qsizetype start = 0; start < bytes.size();) {
        const bool first = lines.isEmpty();
        const qsizetype end = cutEnd(bytes, start, first ? firstBudget : laterBudget);
        QString line = head;
        line += QString::fromUtf8(bytes.constData() + start, end - start);
        if (first)
            line += suffix;
        lines.append(line);
        start = end;
    }
    return lines;
}

QStringList noticeWireLines(QStringView target, const QString& text, int relayReserveBytes)
{
    const QString body = nonBlankBody(text);
    if (body.isEmpty())
        return {};
    QString head = QStringLiteral("NOTICE ");
    head += target;
    head += u" :";
    QStringList lines;
    for (const QString& piece : chunkUtf8ByBytes(body, std::max(kMinLineTextBytes, ircNoticeMaxPayloadBytes(target) - relayReserveBytes)))
        if (!piece.isEmpty())
            lines.append(head + piece);
    return lines;
}

ReplySuffix takeReplySuffix(QStringView text)
{
    static constexpr QStringView kOpen = u"[reply:";
    const QStringView t = text.trimmed();
    if (t.endsWith(u']')) {
        // The id runs to the final "]" and holds no "]" itself, so the marker
        // starts after the last "]" before the final one.
        const qsizetype closing = t.size() - 1;
        const qsizetype from = t.left(closing).lastIndexOf(u']') + 1;
        const qsizetype open = t.indexOf(kOpen, from);
        const qsizetype idStart = open + kOpen.size();
        if (open >= 0 && idStart < closing)
            return { t.left(open).trimmed().toString(), t.mid(idStart, closing - idStart).toString() };
    }
    return { text.toString(), QString() };
}
