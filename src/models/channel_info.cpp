/*
 * Turns one JSON directory entry into a ChannelInfo, or into nothing plus an error text. It reads
 * name, users and topic in that order with one shared `ok` flag, so a bad key does not stop the
 * reading, but the first one found supplies the message. Only a fully valid entry reaches the HTML
 * clean-up of its topic.
 */
#include "models/channel_info.h"

#include <QJsonValue>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

std::optional<QString> text(const QJsonObject& o, const QString& key, QString* error, bool* ok)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return QString();
    if (!v.isString()) {
        if (error && *ok)
            *error = QStringLiteral("Canal del directorio no válido: \"%1\" no es texto").arg(key);
        *ok = false;
        return std::nullopt;
    }
    return v.toString();
}

} // namespace

std::optional<ChannelInfo> ChannelInfo::fromJson(const QJsonObject& object, QString* error)
{
    bool ok = true;
    const auto name = text(object, QStringLiteral("name"), error, &ok);

    int users = 0;
    const QJsonValue u = object.value(QStringLiteral("users"));
    if (!u.isUndefined() && !u.isNull()) {
        const double d = u.toDouble();
        if (!u.isDouble() || !std::isfinite(d) || std::trunc(d) != d || d < std::numeric_limits<int>::min()
            || d > std::numeric_limits<int>::max()) {
            if (error && ok)
                *error = QStringLiteral("Canal del directorio no válido: \"users\" no es un entero");
            ok = false;
        } else {
            users = int(d);
        }
    }

    const auto topic = text(object, QStringLiteral("topic"), error, &ok);
    if (!ok)
        return std::nullopt;
    return ChannelInfo(*name, users, _cleanHtml(*topic));
}

QString ChannelInfo::_cleanHtml(const QString& text)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString s = text;
    // Tags go before the entities are decoded, so an escaped "&lt;b&gt;" survives as visible text.
    s.remove(tag);
    // &amp; is decoded before the entities after it, so "&amp;lt;" ends as "<".
    s.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    s.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    s.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    s.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    s.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    s.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    return s.trimmed();
}
