/*
 * Chooses a noun's form by comparing the number with 1, so -1 takes the plural too.
 */
#include "utils/plural.h"

namespace plural {

QString word(qint64 n, QStringView singular, QStringView pluralForm)
{
    return (n == 1 ? singular : pluralForm).toString();
}

QString count(qint64 n, QStringView singular, QStringView pluralForm)
{
    return QString::number(n) + QLatin1Char(' ') + word(n, singular, pluralForm);
}

} // namespace plural
