#pragma once

// How long the window took to answer a click, measured two ways: on the wall
// clock, and as the CPU time the GUI thread spent meanwhile. The window's own
// work is the second; the first adds the time the thread waited for a core.
// On a machine whose cores are all taken (a CI run beside other builds) that
// wait alone can pass a 100 ms bound although the window did little, so the
// wall clock is held to the bound only while the machine has cores to spare.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QThread>

#include <time.h>

#include <algorithm>

struct ClickLatency {
    qint64 wallMs = -1;
    qint64 cpuMs = -1;
};

// The CPU time of the calling thread, in milliseconds.
inline qint64 threadCpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

// The last minute's load average per core; 0 when it cannot be read.
inline double loadPerCore()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const double load = f.readAll().split(' ').value(0).toDouble();
    return load / std::max(1, QThread::idealThreadCount());
}

// Why the answer was too late for `limitMs`; empty when it was in time.
inline QString lateClick(const ClickLatency& c, qint64 limitMs)
{
    if (c.cpuMs > limitMs)
        return QStringLiteral("a click answered after %1 ms of the GUI thread's time (%2 ms on the wall clock)")
            .arg(c.cpuMs)
            .arg(c.wallMs);
    const double load = loadPerCore();
    if (c.wallMs > limitMs && load < 1.0)
        return QStringLiteral("a click answered after %1 ms (%2 ms of the GUI thread's time, load %3 a core)")
            .arg(c.wallMs)
            .arg(c.cpuMs)
            .arg(load, 0, 'f', 2);
    return {};
}

inline QString describeClicks(const QList<ClickLatency>& clicks)
{
    QStringList s;
    for (const ClickLatency& c : clicks)
        s << QStringLiteral("%1 (CPU %2)").arg(c.wallMs).arg(c.cpuMs);
    return s.join(QStringLiteral(", "));
}
