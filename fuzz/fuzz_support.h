#pragma once

// What the fuzz targets of App's parsers share: a sink that keeps every
// result read (so the sanitizers see each byte a parser hands out), a check
// that stops the run like a crash, a reader that cuts an input into the
// fields a target needs, and the process set-up.
//
// Each target feeds one parser of what the network sends, through the
// narrowest public function that takes the answer or the line, and checks
// what that function promises of its result.

#include "config/deployment_settings.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QGuiApplication>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace fuzz {

inline volatile size_t gSink = 0;

inline void touch(QStringView v)
{
    size_t h = size_t(v.size());
    for (QChar c : v)
        h = h * 31 + c.unicode();
    gSink = gSink + h;
}

inline void touch(const QString& s)
{
    touch(QStringView(s));
}

inline void touch(const QStringList& list)
{
    for (const QString& s : list)
        touch(s);
}

inline void touch(const std::optional<QString>& s)
{
    if (s)
        touch(*s);
}

inline void touch(QByteArrayView v)
{
    size_t h = size_t(v.size());
    for (char c : v)
        h = h * 31 + uchar(c);
    gSink = gSink + h;
}

inline void touch(bool b)
{
    gSink = gSink + b;
}

inline void touch(qint64 n)
{
    gSink = gSink + size_t(n);
}

// A broken promise of the parser stops the run with its input.
inline void check(bool ok)
{
    if (!ok)
        std::abort();
}

// Cuts an input into fields: single bytes for choices, lines, and the rest.
class Input {
public:
    Input(const uint8_t* data, size_t size)
        : _bytes(reinterpret_cast<const char*>(data), qsizetype(size))
    {
    }

    bool atEnd() const { return _pos >= _bytes.size(); }

    // The next byte, 0 once the input is used up.
    uchar byte()
    {
        return atEnd() ? uchar(0) : uchar(_bytes.at(_pos++));
    }

    // Up to the next line feed (not included), or the rest.
    QByteArrayView line()
    {
        const qsizetype start = _pos;
        const qsizetype end = _bytes.indexOf('\n', start);
        _pos = end < 0 ? _bytes.size() : end + 1;
        return _bytes.sliced(start, (end < 0 ? _bytes.size() : end) - start);
    }

    QByteArrayView rest()
    {
        const QByteArrayView r = _bytes.sliced(std::min(_pos, _bytes.size()));
        _pos = _bytes.size();
        return r;
    }

    static QByteArrayView whole(const uint8_t* data, size_t size)
    {
        return QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size));
    }

private:
    QByteArrayView _bytes;
    qsizetype _pos = 0;
};

// Offscreen, quiet, with the deployment's delivered settings (no file of
// the machine read), so every input behaves the same on every machine.
inline void initialise(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Diagnostics would only slow the run down.
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.info=false;*.warning=false");
    static QGuiApplication app(*argc, *argv);
    DeploymentSettings::setInstance(DeploymentSettings());
}

} // namespace fuzz
