#pragma once

#include "app_export.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVarLengthArray>

#include <optional>

// One IRCv3 message tag of a parsed line. `value` is none for a key written
// without "=" ("@a"), and an empty view for "@a=".
struct IrcTag {
    QStringView key;
    std::optional<QStringView> value;
};

// One received line, split into its tag block, prefix, command and parameter
// words. The line is decoded from UTF-8 once (invalid bytes become U+FFFD) and
// every part is a view into that one string, so parsing costs one allocation.
// Views returned by the accessors live as long as the IrcLine (or a copy).
//
// Parameter words are the words after the command, split at every single
// blank: consecutive blanks give empty words and the trailing parameter is not
// joined back (":srv 311 me n u h * :Real Name" has the words "me", "n", "u",
// "h", "*", ":Real", "Name"). restFrom() and textAfterTarget() read trailing
// texts the way the handlers need them; trailing() gives the IRCv3 trailing
// parameter for readers that want the usual grammar.
struct APP_EXPORT IrcLine {
public:
    enum class Status {
        Ok,
        Empty,            // nothing at all
        UnterminatedTags, // "@..." with no blank after the tag block
        MissingPrefix,    // the line (after its tags) does not begin with ":"
        MissingCommand,   // ":prefix" alone, or an empty command word
    };

    IrcLine() = default;

    Status status() const { return _status; }
    // Only an Ok line has a prefix and command to dispatch on.
    bool isValid() const { return _status == Status::Ok; }

    // The decoded line as received (tag block included).
    const QString& raw() const { return _text; }
    // The line without its tag block (still set for MissingPrefix and
    // MissingCommand lines, empty for Empty and UnterminatedTags).
    QStringView line() const { return view(_lineStart, _text.size() - _lineStart); }

    bool hasTagBlock() const { return _hasTagBlock; }
    qsizetype tagCount() const { return _tags.size(); }
    IrcTag tagAt(qsizetype i) const;
    bool hasTag(QStringView key) const { return findTag(key) >= 0; }
    // The tag's value; none when the tag is absent or was given without "=".
    std::optional<QStringView> tag(QStringView key) const;
    // The same as a QString; a null QString when absent or without value.
    QString tagString(QStringView key) const;

    // The first word without its ":", and its parts: nick is the prefix up to
    // the first "!" (the whole prefix without one); user is the text between
    // that "!" and the next "@" (none without "!"); host is the text after the
    // first "@" up to a second "@" if any (none without "@").
    QStringView prefix() const { return spanView(_prefix); }
    QStringView nick() const { return spanView(_nick); }
    std::optional<QStringView> user() const;
    std::optional<QStringView> host() const;

    QStringView command() const { return isValid() ? wordAt(1) : QStringView(); }
    bool isCommand(QLatin1StringView word) const { return isValid() && wordAt(1) == word; }

    qsizetype paramCount() const { return isValid() ? wordCount() - 2 : 0; }
    // Whether there is a parameter word `i`: paramCount() > i, without
    // counting the words of the whole trailing text.
    bool hasParam(qsizetype i) const { return i >= 0 && isValid() && hasWord(i + 2); }
    // Parameter word `i`; an empty view when out of range.
    QStringView param(qsizetype i) const;
    QStringList params() const;

    // The parameter words from `n` on, joined with single blanks, with the
    // first ":" in that text removed and the result trimmed; empty when there
    // is no word `n`.
    QString restFrom(qsizetype n) const;
    // The text after the first ":" that follows parameter word 0, trimmed;
    // none when there is no parameter word or no ":" after it.
    std::optional<QStringView> textAfterTarget() const;
    // The IRCv3 trailing parameter: the text after the first parameter word
    // that begins with ":", from just after that ":" (not trimmed); none when
    // no parameter word begins with ":".
    std::optional<QStringView> trailing() const;

    // Keep-alive handling, which runs before the prefix requirement.
    // The answer to a server PING: for a line that begins with "PING" (so no
    // tags, no prefix), "PONG " + the line from its sixth character, trimmed.
    std::optional<QString> pingReply() const;
    // A line whose first or second word (after its tag block) is "PONG".
    bool isPong() const;
    // The PONG's token: the text after the first " :" that follows the word
    // "PONG", trimmed; else the last word after "PONG" without a leading ":";
    // none when nothing follows "PONG" or the line is no PONG.
    std::optional<QStringView> pongToken() const;

private:
    friend APP_EXPORT IrcLine parseIrcLine(QByteArrayView bytes);
    friend APP_EXPORT IrcLine parseIrcLine(const QString& text);

    struct Span {
        qsizetype pos = 0;
        qsizetype len = -1; // -1: absent
    };
    struct TagSpan {
        Span key;
        Span value; // len -1: no value
    };

    void parse();
    struct TagMarks;
    void parseTags(const TagMarks& marks);
    qsizetype findTag(QStringView key) const;
    QStringView view(qsizetype pos, qsizetype len) const { return QStringView(_text).mid(pos, len); }
    QStringView spanView(Span s) const { return s.len < 0 ? QStringView() : view(s.pos, s.len); }
    // Whether word `i` exists; splits the rest of the line as far as needed.
    bool hasWord(qsizetype i) const { return i < _words.size() || (_restPos >= 0 && splitRest(i + 1)); }
    QStringView wordAt(qsizetype i) const { return hasWord(i) ? spanView(_words[i]) : QStringView(); }
    qsizetype wordCount() const;
    bool splitRest(qsizetype count) const;
    qsizetype pongWordIndex() const;

    QString _text;
    qsizetype _lineStart = 0;
    Status _status = Status::Empty;
    bool _hasTagBlock = false;
    Span _prefix;
    Span _nick;
    Span _user;
    Span _host;
    // The blank-separated words of line(): 0 is the prefix word (with its
    // ":"), 1 the command, 2.. the parameter words. Parsing splits up to the
    // first parameter word that begins with ":"; the words of the text after
    // it are split only when a reader asks for them (most handlers read that
    // text whole), from _restPos on (-1: every word is split).
    // A full 512-byte line is some eighty words: room for them without a
    // heap block.
    mutable QVarLengthArray<Span, 96> _words;
    mutable qsizetype _restPos = -1;
    // Room for the tags servers and clients usually send together.
    QVarLengthArray<TagSpan, 16> _tags;
};

// Parses one line without its line terminator.
APP_EXPORT IrcLine parseIrcLine(QByteArrayView bytes);
inline IrcLine parseIrcLine(const QByteArray& bytes) { return parseIrcLine(QByteArrayView(bytes)); }
// The same for a line already decoded; shares the string.
APP_EXPORT IrcLine parseIrcLine(const QString& text);

// The line's "time" tag (server-time) as UTC ms since the epoch; none when
// it is missing or unreadable. What the engine stamps a received message with.
APP_EXPORT std::optional<qint64> serverTimeMs(const IrcLine& line);

// IRCv3 tag value unescaping, left to right: "\:" gives ";", "\s" a blank,
// "\\" a "\", "\r" and "\n" nothing, "\" before any other character that
// character, and a "\" at the very end is dropped.
APP_EXPORT QString unescapeTagValue(QStringView value);
