/*
 * Formats milliseconds as minutes and seconds: 65900 gives 65, then "1:05".
 */
#include "utils/audio_duration.h"

QString formatAudioDuration(qint64 ms)
{
    const qint64 seconds = std::max<qint64>(0, ms) / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QChar(u'0'));
}
