/*
 * Holds a message tag as a value that can be written to JSON, read back, compared and hashed,
 * along with the ISO 8601 conversions for its creation time. Reading goes through fromJson(),
 * which checks each field and gives std::nullopt for the whole tag at the first one that does not
 * fit. Whether a time is local or tied to UTC is kept throughout: it decides the trailing "Z" in
 * the text, and it counts in both equality and the hash.
 */
#include "models/message_tag.h"

#include <QHashFunctions>
#include <QJsonValue>
#include <QRegularExpression>

#include <cmath>

namespace {

// Two invalid times are equal. Valid ones must be the same instant and agree on being local or
// not, so a local time differs from the same instant in UTC, while UTC and a fixed offset can
// match.
bool sameTime(const QDateTime& a, const QDateTime& b)
{
    if (a.isValid() != b.isValid())
        return false;
    if (!a.isValid())
        return true;
    return a.toMSecsSinceEpoch() == b.toMSecsSinceEpoch() && (a.timeSpec() == Qt::LocalTime) == (b.timeSpec() == Qt::LocalTime);
}

// A missing key, null and any other type all give std::nullopt; an empty string is accepted.
std::optional<QString> requiredText(const QJsonObject& json, const QString& key)
{
    const QJsonValue v = json.value(key);
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

} // namespace

MessageTag::MessageTag(QString id, QString name, QString color, std::optional<QString> description,
                       QDateTime createdAt, qint64 usageCount)
    : _id(std::move(id))
    , _name(std::move(name))
    , _color(std::move(color))
    , _description(std::move(description))
    , _createdAt(std::move(createdAt))
    , _usageCount(usageCount)
{
}

// Only the usage count is replaced; everything else is carried over.
MessageTag MessageTag::copyWith(qint64 usageCount) const
{
    MessageTag copy = *this;
    copy._usageCount = usageCount;
    return copy;
}

OrderedJson MessageTag::toJson() const
{
    OrderedJson json = OrderedJson::object();
    json.insert(QStringLiteral("id"), _id);
    json.insert(QStringLiteral("name"), _name);
    json.insert(QStringLiteral("color"), _color);
    json.insert(QStringLiteral("description"), _description ? OrderedJson(*_description) : OrderedJson());
    json.insert(QStringLiteral("createdAt"), toIso8601String(_createdAt));
    json.insert(QStringLiteral("usageCount"), _usageCount);
    return json;
}

std::optional<MessageTag> MessageTag::fromJson(const QJsonObject& json)
{
    const auto id = requiredText(json, QStringLiteral("id"));
    const auto name = requiredText(json, QStringLiteral("name"));
    const auto color = requiredText(json, QStringLiteral("color"));
    const auto createdAtText = requiredText(json, QStringLiteral("createdAt"));
    if (!id || !name || !color || !createdAtText)
        return std::nullopt;
    const auto createdAt = parseIso8601(*createdAtText);
    if (!createdAt)
        return std::nullopt;

    // A missing or null description leaves this empty, while a value of another type refuses the
    // tag. An empty string stays a description that is present.
    std::optional<QString> description;
    const QJsonValue d = json.value(QStringLiteral("description"));
    if (d.isString())
        description = d.toString();
    else if (!d.isNull() && !d.isUndefined())
        return std::nullopt;

    qint64 usageCount = 0;
    const QJsonValue u = json.value(QStringLiteral("usageCount"));
    if (u.isDouble()) {
        // JSON has one number type; only whole numbers are counts.
        const double n = u.toDouble();
        // The limit is 2^53, up to which a double holds every whole number exactly. Finiteness is
        // tested first, and together the tests make the cast below well defined: 3.0 becomes 3,
        // 2.5 is refused.
        if (!std::isfinite(n) || n != std::floor(n) || std::fabs(n) > 9007199254740992.0)
            return std::nullopt;
        usageCount = qint64(n);
    } else if (!u.isNull() && !u.isUndefined()) {
        return std::nullopt;
    }
    return MessageTag(*id, *name, *color, description, *createdAt, usageCount);
}

QVariantList MessageTag::props() const
{
    // An absent description becomes an invalid QVariant, so the list has the same length and order
    // for every tag.
    return { _id, _name, _color, _description ? QVariant(*_description) : QVariant(), _createdAt, _usageCount };
}

bool MessageTag::operator==(const MessageTag& other) const
{
    return _id == other._id && _name == other._name && _color == other._color && _description == other._description
        && sameTime(_createdAt, other._createdAt) && _usageCount == other._usageCount;
}

size_t qHash(const MessageTag& tag, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, tag.id());
    seed = combine(seed, tag.name());
    seed = combine(seed, tag.color());
    // A missing and an empty description add the same value here; the next step, which adds
    // whether there is one, tells them apart.
    seed = combine(seed, tag.description().value_or(QString()));
    seed = combine(seed, tag.description().has_value());
    seed = combine(seed, tag.createdAt().isValid() ? tag.createdAt().toMSecsSinceEpoch() : qint64(0));
    seed = combine(seed, tag.createdAt().timeSpec() == Qt::LocalTime);
    seed = combine(seed, tag.usageCount());
    return seed;
}

QString toIso8601String(const QDateTime& time)
{
    // There are no date parts to format in an invalid time, so the result is a null string.
    if (!time.isValid())
        return QString();
    const bool local = time.timeSpec() == Qt::LocalTime;
    // A time with a fixed offset is moved to UTC before it is split up, so 14:00 at +02:00 is
    // written as 12:00 with a "Z". A local time keeps its own clock reading.
    const QDateTime t = local ? time : time.toUTC();
    const QDate date = t.date();
    const QTime clock = t.time();
    const int year = date.year();
    QString yearText;
    // Years outside four digits get a sign and six digits, the form parseIso8601() reads: 987
    // gives "0987", 12345 gives "+012345". The sign is added apart from the padded absolute value.
    if (year >= 0 && year <= 9999)
        yearText = QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
    else
        yearText = (year < 0 ? QStringLiteral("-") : QStringLiteral("+"))
            + QStringLiteral("%1").arg(std::abs(year), 6, 10, QLatin1Char('0'));
    QString out = yearText
        + QStringLiteral("-%1-%2T%3:%4:%5.%6")
              .arg(date.month(), 2, 10, QLatin1Char('0'))
              .arg(date.day(), 2, 10, QLatin1Char('0'))
              .arg(clock.hour(), 2, 10, QLatin1Char('0'))
              .arg(clock.minute(), 2, 10, QLatin1Char('0'))
              .arg(clock.second(), 2, 10, QLatin1Char('0'))
              .arg(clock.msec(), 3, 10, QLatin1Char('0'));
    // QDateTime keeps milliseconds only, so there are never microseconds to add.
    if (!local)
        out += QLatin1Char('Z');
    return out;
}

std::optional<QDateTime> parseIso8601(const QString& text)
{
    // Built once and reused. Groups 1 to 3 are the date, 4 to 7 the time, 8 the whole zone, 9 its
    // sign, 10 and 11 its hours and minutes. The zone sits inside the optional time part, so a
    // date alone cannot carry one.
    static const QRegularExpression re(QStringLiteral(
        "^([+-]?\\d{4,6})-?(\\d\\d)-?(\\d\\d)"                         // date
        "(?:[ T](\\d\\d)(?::?(\\d\\d)(?::?(\\d\\d)(?:[.,](\\d+))?)?)?" // time
        "( ?[zZ]| ?([-+])(\\d\\d)(?::?(\\d\\d))?)?)?$"));              // zone
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QString yearText = m.captured(1);
    // Six-digit years carry a sign, four-digit years none.
    if (yearText.size() == 7 ? yearText[0].isDigit() : (yearText.size() != 4))
        return std::nullopt;
    const int year = yearText.toInt();
    const QDate date(year, m.captured(2).toInt(), m.captured(3).toInt());
    // The pattern only counts digits, so a date such as February 30 is caught here.
    if (!date.isValid())
        return std::nullopt;
    // Parts left out count as zero, so a date alone means midnight.
    const int hour = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    const int minute = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
    const int second = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
    // The fraction is cut or padded to three digits before it is read: "5" becomes "500", which is
    // 500 ms, and "123456" becomes 123 ms without rounding.
    const int msec = m.captured(7).isEmpty() ? 0 : m.captured(7).left(3).leftJustified(3, QLatin1Char('0')).toInt();
    const QTime clock(hour, minute, second, msec);
    if (!clock.isValid())
        return std::nullopt;
    // Text without a zone is taken as local time, matching toIso8601String(), which adds no "Z" to
    // one.
    if (m.captured(8).isEmpty())
        return QDateTime(date, clock, Qt::LocalTime);
    QDateTime utc(date, clock, Qt::UTC);
    if (!m.captured(9).isEmpty()) {
        const int hours = m.captured(10).toInt();
        const int minutes = m.captured(11).isEmpty() ? 0 : m.captured(11).toInt();
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        const int offset = (hours * 60 + minutes) * 60;
        // The clock reading is first taken as UTC and then corrected against the sign. For
        // 12:00+02:00 the offset is 7200 seconds, which is subtracted to give 10:00 UTC; the
        // original offset is not kept.
        utc = utc.addSecs(m.captured(9) == QLatin1String("-") ? offset : -offset);
    }
    return utc;
}
