#pragma once

#include "app_export.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <utility>
#include <variant>
#include <vector>

// A JSON value that keeps the insertion order of object keys, for the files
// and wire bodies whose key order is part of their format. Reading stays with
// QJsonDocument; this type only builds and writes.
class APP_EXPORT OrderedJson {
public:
    using Members = std::vector<std::pair<QString, OrderedJson>>;
    using Elements = std::vector<OrderedJson>;

    OrderedJson() = default; // null
    OrderedJson(std::nullptr_t) { }
    OrderedJson(bool v)
        : _value(v)
    {
    }
    OrderedJson(int v)
        : _value(qint64(v))
    {
    }
    OrderedJson(qint64 v)
        : _value(v)
    {
    }
    OrderedJson(double v)
        : _value(v)
    {
    }
    OrderedJson(const QString& v)
        : _value(v)
    {
    }
    OrderedJson(const char* v)
        : _value(QString::fromUtf8(v))
    {
    }
    OrderedJson(const QJsonValue& v); // objects inside keep QJsonObject's (sorted) order

    static OrderedJson object()
    {
        OrderedJson j;
        j._value = Members {};
        return j;
    }
    static OrderedJson array()
    {
        OrderedJson j;
        j._value = Elements {};
        return j;
    }

    // Object: appends `key`, or replaces its value in place when present.
    OrderedJson& insert(const QString& key, OrderedJson value);
    // Array: appends an element.
    OrderedJson& append(OrderedJson value);

    bool isObject() const { return std::holds_alternative<Members>(_value); }
    bool isArray() const { return std::holds_alternative<Elements>(_value); }
    const Members* members() const { return std::get_if<Members>(&_value); }
    const Elements* elements() const { return std::get_if<Elements>(&_value); }

    // Compact UTF-8 JSON text.
    QByteArray toJson() const;
    void writeTo(QByteArray& out) const;
    // The same value as a Qt JSON value (key order is lost).
    QJsonValue toJsonValue() const;

private:
    std::variant<std::monostate, bool, qint64, double, QString, Elements, Members> _value;
};

// Appends `s` as a quoted JSON string.
void appendJsonString(QByteArray& out, QStringView s);
