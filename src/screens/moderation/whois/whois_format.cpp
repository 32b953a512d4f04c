/*
 * Builds the Spanish texts and rows that the WHOIS dialog shows for one user record. bodyRows()
 * walks the record's optional fields and appends a section title followed by the rows whose data
 * is present, passing idle time through formatDuration() and sign-on time through
 * formatDateTime(). No state is kept here: the current time and the idle preference come in as
 * arguments, so equal input in the same locale and time zone gives equal rows.
 */
#include "screens/moderation/whois/whois_format.h"
#include "utils/plural.h"

#include <QDateTime>
#include <QLocale>

namespace whois_format {

namespace {

constexpr qint64 kDayMs = 86'400'000;

// The braces fill WhoisRow by position, so reordering its fields would silently move texts into
// the wrong property.
WhoisRow section(const QString& title) { return WhoisRow { QStringLiteral("section"), title, {}, {}, {} }; }

// The icon comes first here but fourth in WhoisRow; an omitted tone stays empty, which means
// plain.
WhoisRow row(const char* icon, const QString& label, const QString& value, const QString& tone = {})
{
    return WhoisRow { QStringLiteral("row"), label, value, QString::fromLatin1(icon), tone };
}

} // namespace

// Picks the largest unit that fits, then adds the next smaller one only when it isn't zero. For
// example, 3725 s gives 1 hour and 2 minutes with 5 s dropped, and 90000 s gives 1 day and 1 hour.
QString formatDuration(qint64 seconds)
{
    if (seconds < 60)
        return plural::count(seconds, u"segundo", u"segundos");
    if (seconds < 3600)
        return plural::count(seconds / 60, u"minuto", u"minutos");
    if (seconds < 86400) {
        const qint64 minutes = (seconds % 3600) / 60;
        QString text = plural::count(seconds / 3600, u"hora", u"horas");
        if (minutes)
            text += QLatin1Char(' ') + plural::count(minutes, u"minuto", u"minutos");
        return text;
    }
    const qint64 hours = (seconds % 86400) / 3600;
    QString text = plural::count(seconds / 86400, u"día", u"días");
    if (hours)
        text += QLatin1Char(' ') + plural::count(hours, u"hora", u"horas");
    return text;
}

QString formatDateTime(qint64 utcMs, qint64 nowMs)
{
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(utcMs).toLocalTime();
    if (!time.isValid())
        return QString();
    // A sign-on 25 hours ago gives 1 and one three days ahead gives -3. Less than 24 hours either
    // way gives 0, so last night's sign-on still reads "Hoy" after midnight.
    const qint64 days = (nowMs - utcMs) / kDayMs; // whole periods, toward zero
    const QLocale spanish(QLocale::Spanish, QLocale::Spain);
    const QString clock = spanish.toString(time, QStringLiteral("HH:mm"));
    if (days == 0)
        return QStringLiteral("Hoy a las ") + clock;
    if (days == 1)
        return QStringLiteral("Ayer a las ") + clock;
    // Negative counts stay below 7, so a future time gets the weekday form however far ahead it
    // is.
    const bool withYear = days >= 7;
    // The quoted parts are literal text; without the quotes, the "d" in "de" would be read as a
    // day number.
    const QString longForm = withYear ? QStringLiteral("d 'de' MMMM 'de' yyyy 'a las' HH:mm")
                                      : QStringLiteral("dddd d 'de' MMMM 'a las' HH:mm");
    const QString shortForm
        = withYear ? QStringLiteral("d MMMM yyyy 'a las' HH:mm") : QStringLiteral("dddd d MMMM 'a las' HH:mm");
    // QLocale falls back to another locale when it has no Spanish data, and the Spanish wording
    // would then surround foreign month names.
    if (spanish.language() == QLocale::Spanish) {
        QString text = spanish.toString(time, longForm);
        if (text.isEmpty())
            text = spanish.toString(time, shortForm);
        if (!text.isEmpty())
            return text;
    }
    return QLocale().toString(time, QStringLiteral("dd/MM/yyyy HH:mm"));
}

QList<WhoisRow> bodyRows(const WhoisInfo& info, bool showIdle, qint64 nowMs)
{
    QList<WhoisRow> rows;
    const QString na = QStringLiteral("N/A");
    rows << section(QStringLiteral("Información de conexión"));
    // One known half is enough for the row, with the other shown as N/A, as in "N/A@host"; with
    // neither, the row is left out.
    if (info.username() || info.host())
        rows << row("person", QStringLiteral("Usuario"),
                    info.username().value_or(na) + QLatin1Char('@') + info.host().value_or(na));
    if (info.isSecureConnection())
        rows << row("lock", QStringLiteral("Conexión"), QStringLiteral("Segura (SSL/TLS)"), QStringLiteral("success"));

    if (info.server() || info.serverInfo()) {
        rows << section(QStringLiteral("Servidor"));
        if (info.server())
            rows << row("dns", QStringLiteral("Servidor"), *info.server());
        if (info.serverInfo())
            rows << row("info", QStringLiteral("Información"), *info.serverInfo());
    }

    if (info.idleSeconds() || info.signonTime() || info.isAway()) {
        rows << section(QStringLiteral("Estado y actividad"));
        if (info.isAway())
            rows << row("schedule", QStringLiteral("Estado"), QStringLiteral("Ausente"), QStringLiteral("warning"));
        if (info.awayMessage())
            rows << row("message", QStringLiteral("Mensaje ausente"), *info.awayMessage());
        if (showIdle && info.idleSeconds())
            rows << row("hourglass_empty", QStringLiteral("Tiempo inactivo"), formatDuration(*info.idleSeconds()));
        if (info.signonTime())
            rows << row("login", QStringLiteral("Conectado desde"), formatDateTime(*info.signonTime(), nowMs));
    }
    return rows;
}

} // namespace whois_format
