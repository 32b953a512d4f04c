// Fuzz target for what a server can send us: the line parser over arbitrary
// bytes, then the engine's intake and dispatch with the input taken as the
// server's lines, followed by the timers those lines armed.

#include "fuzz_engine.h"

#include "models/irc_message.h"
#include "services/irc/irc_line_parser.h"
#include "services/irc/irc_service.h"
#include "utils/time_source.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

using fuzz::FuzzClock;
using fuzz::prepareRegistered;

namespace {

// Keeps reads of parsed text from being optimised away, so the sanitizers
// see every byte the accessors hand out.
volatile size_t gSink = 0;

void touch(QStringView v)
{
    size_t h = size_t(v.size());
    for (QChar c : v)
        h = h * 31 + c.unicode();
    gSink = gSink + h;
}

void touch(const QString& s)
{
    touch(QStringView(s));
}

void touch(const std::optional<QStringView>& v)
{
    if (v)
        touch(*v);
}

void check(bool ok)
{
    if (!ok)
        std::abort();
}

// Every non-empty view an IrcLine hands out points into its one decoded
// string.
void checkInside(const IrcLine& l, QStringView v)
{
    if (v.isEmpty())
        return;
    const QChar* begin = l.raw().constData();
    const QChar* end = begin + l.raw().size();
    check(v.data() >= begin && v.data() + v.size() <= end);
}

void checkInside(const IrcLine& l, const std::optional<QStringView>& v)
{
    if (v)
        checkInside(l, *v);
}

void exerciseLine(const IrcLine& l)
{
    const IrcLine::Status status = l.status();
    check(l.isValid() == (status == IrcLine::Status::Ok));
    touch(l.raw());
    touch(l.line());
    checkInside(l, l.line());

    gSink = gSink + l.hasTagBlock();
    for (qsizetype i = 0; i < l.tagCount(); ++i) {
        const IrcTag t = l.tagAt(i);
        touch(t.key);
        touch(t.value);
        checkInside(l, t.key);
        checkInside(l, t.value);
        check(l.hasTag(t.key));
        touch(l.tag(t.key));
        touch(l.tagString(t.key));
        if (t.value)
            touch(unescapeTagValue(*t.value));
    }
    for (const char16_t* key : { u"time", u"msgid", u"batch", u"+draft/reply", u"" }) {
        gSink = gSink + l.hasTag(QStringView(key));
        touch(l.tag(QStringView(key)));
        touch(l.tagString(QStringView(key)));
    }

    for (QStringView part : { l.prefix(), l.nick() }) {
        touch(part);
        checkInside(l, part);
    }
    touch(l.user());
    touch(l.host());
    checkInside(l, l.user());
    checkInside(l, l.host());

    touch(l.command());
    checkInside(l, l.command());
    gSink = gSink + l.isCommand(QLatin1StringView("PRIVMSG"));
    if (l.isValid())
        check(!l.command().isEmpty());

    const qsizetype count = l.paramCount();
    check(count >= 0);
    const QStringList params = l.params();
    check(params.size() == count);
    for (qsizetype i = -1; i <= count; ++i) {
        const QStringView p = l.param(i);
        touch(p);
        checkInside(l, p);
        if (i >= 0 && i < count)
            check(p == params.at(i));
        touch(l.restFrom(i < 0 ? 0 : i));
    }
    touch(l.restFrom(count + 1));
    touch(l.textAfterTarget());
    touch(l.trailing());
    checkInside(l, l.textAfterTarget());
    checkInside(l, l.trailing());

    if (const auto reply = l.pingReply())
        touch(*reply);
    gSink = gSink + l.isPong();
    touch(l.pongToken());
    checkInside(l, l.pongToken());

    // Copies share the text and must give the same views.
    const IrcLine copy = l;
    check(copy.status() == status && copy.command() == l.command() && copy.paramCount() == count);
}

void touchMessage(const IRCMessage& m)
{
    touch(m.nick());
    touch(m.channel());
    touch(m.message());
    touch(m.toString());
}

void runEngine(const uint8_t* data, size_t size)
{
    FuzzClock clock;
    {
        IRCService engine(clock);
        engine.addDebugLogListener([](const QString& l) { touch(l); });
        engine.addMessageListener([](const IRCMessage& m) { touchMessage(m); });
        engine.addChathistoryListener([](const QString& target, const QList<IRCMessage>& page) {
            touch(target);
            for (const IRCMessage& m : page)
                touchMessage(m);
        });
        engine.addWhoisListener([](const WhoisInfo&) {});
        prepareRegistered(engine);
        clock.advance(0);

        const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
        for (QByteArrayView line : input.split('\n')) {
            if (line.endsWith('\r'))
                line.chop(1);
            engine.handleIncomingData(QString::fromUtf8(line));
            // A server dribbles its lines.
            clock.advance(100);
        }

        // The timers those lines armed: confirmations, refreshes, expiries.
        for (qint64 step : { 1'000, 5'000, 60'000, 600'000 })
            clock.advance(step);
    }
    // Anything the engine left for the event loop to delete.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Engine diagnostics would only slow the run down.
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.info=false;*.warning=false");
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const IrcLine fromBytes = parseIrcLine(bytes);
    exerciseLine(fromBytes);
    // The decoded-text entry point parses the same way.
    const IrcLine fromText = parseIrcLine(QString::fromUtf8(bytes));
    exerciseLine(fromText);
    check(fromText.status() == fromBytes.status() && fromText.paramCount() == fromBytes.paramCount());

    runEngine(data, size);
    return 0;
}
