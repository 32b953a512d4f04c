#pragma once

#include "app_export.h"
#include "utils/ordered_json.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QVariantList>

#include <optional>

// A label the user attaches to messages. Stored as JSON by the tags state
// entry, so toJson()/fromJson() are a stored format.
class APP_EXPORT MessageTag {
public:
    MessageTag(QString id, QString name, QString color, std::optional<QString> description, QDateTime createdAt,
               qint64 usageCount);

    const QString& id() const { return _id; }
    const QString& name() const { return _name; }
    // The colour as the tag editor writes it.
    const QString& color() const { return _color; }
    const std::optional<QString>& description() const { return _description; }
    const QDateTime& createdAt() const { return _createdAt; }
    qint64 usageCount() const { return _usageCount; }

    // The same tag with a new use count.
    MessageTag copyWith(qint64 usageCount) const;

    // {"id","name","color","description" (text or null),"createdAt" (ISO-8601),"usageCount"}.
    OrderedJson toJson() const;
    // None when a required key is missing, a key has the wrong type or
    // "createdAt" is not a date-time. "description" may be null or missing;
    // "usageCount" missing or null reads as 0.
    static std::optional<MessageTag> fromJson(const QJsonObject& json);

    // The six fields in declaration order: the basis of equality and hashing.
    QVariantList props() const;

    // Equal when all six fields are equal; two times are equal when they are
    // the same instant on the same kind of clock (UTC or local).
    bool operator==(const MessageTag& other) const;

private:
    QString _id;
    QString _name;
    QString _color;
    std::optional<QString> _description;
    QDateTime _createdAt;
    qint64 _usageCount = 0;
};

APP_EXPORT size_t qHash(const MessageTag& tag, size_t seed = 0);

// ISO-8601 extended form of a date-time: "yyyy-MM-ddTHH:mm:ss.mmm", with a
// trailing "Z" for UTC times and no offset for local ones. Times of other
// kinds are written as UTC.
APP_EXPORT QString toIso8601String(const QDateTime& time);
// Reads an ISO-8601 date-time ("2024-05-01", "2024-05-01 10:20",
// "2024-05-01T10:20:30.123456Z", "20240501T102030+0200", ...). With "Z" or an
// offset the result is UTC; without, local time. Fractions beyond
// milliseconds are dropped. None for anything else or an impossible date.
APP_EXPORT std::optional<QDateTime> parseIso8601(const QString& text);
