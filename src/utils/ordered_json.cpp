/*
 * Builds JSON values whose object keys stay in the order they were added, and turns them into text
 * or into Qt's own JSON types. A value is one variant that nests itself through its arrays and
 * objects, so conversion, writing and export all recurse over the same tree. insert() and append()
 * change a node in place and return it for chaining. toJson() starts one buffer, and writeTo()
 * passes it down so that each nested value appends to it.
 */
#include "utils/ordered_json.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

OrderedJson::OrderedJson(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::Bool: _value = v.toBool(); break;
    case QJsonValue::Double: {
        // QJsonValue hands over its numbers as doubles. Whole ones below 2^53 in magnitude, where
        // a double is still exact, become qint64 and print as plain integers: 3.0 becomes 3, while
        // 2.5 stays a double.
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9007199254740992.0)
            _value = qint64(d);
        else
            _value = d;
        break;
    }
    case QJsonValue::String: _value = v.toString(); break;
    case QJsonValue::Array: {
        Elements e;
        for (const QJsonValue& x : v.toArray())
            e.emplace_back(x);
        _value = std::move(e);
        break;
    }
    case QJsonValue::Object: {
        Members m;
        const QJsonObject o = v.toObject();
        // Keys from a QJsonObject are already unique, so they are appended directly, without the
        // search insert() makes.
        for (auto it = o.begin(); it != o.end(); ++it)
            m.emplace_back(it.key(), OrderedJson(it.value()));
        _value = std::move(m);
        break;
    }
    // Null and undefined both leave the variant in its first state, which is written as null.
    default: break;
    }
}

// Finds the key by a linear scan, so a replaced key keeps its first position and the cost of
// adding one grows with the members already there.
OrderedJson& OrderedJson::insert(const QString& key, OrderedJson value)
{
    // A value of another kind is discarded here, which lets a default-constructed null become an
    // object on its first insert.
    if (!isObject())
        _value = Members {};
    auto& m = std::get<Members>(_value);
    for (auto& [k, v] : m) {
        if (k == key) {
            v = std::move(value);
            return *this;
        }
    }
    m.emplace_back(key, std::move(value));
    return *this;
}

OrderedJson& OrderedJson::append(OrderedJson value)
{
    // As in insert(), anything that is not an array is replaced by an empty one first.
    if (!isArray())
        _value = Elements {};
    std::get<Elements>(_value).push_back(std::move(value));
    return *this;
}

void appendJsonString(QByteArray& out, QStringView s)
{
    static const char hex[] = "0123456789abcdef";
    out.append('"');
    const QByteArray utf8 = s.toUtf8();
    // Runs of bytes that need no escape go in whole: a history file is
    // written with tens of thousands of strings, and appending them a byte
    // at a time was most of the writing.
    const char* run = utf8.constData();
    const char* const end = run + utf8.size();
    for (const char* p = run; p < end; ++p) {
        // Unsigned, so that the bytes of multi-byte UTF-8 characters compare as 0x80 and up and
        // pass through unescaped; as signed chars they could fall below 0x20.
        const auto u = static_cast<unsigned char>(*p);
        if (u >= 0x20 && u != '"' && u != '\\')
            continue;
        // Flush what came before the escaped byte and restart after it: for a"b, a goes out here,
        // then the escaped quote, and b with the last append below the loop.
        out.append(run, p - run);
        run = p + 1;
        switch (*p) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '\b': out.append("\\b"); break;
        case '\f': out.append("\\f"); break;
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\t': out.append("\\t"); break;
        default:
            out.append("\\u00");
            out.append(hex[u >> 4]);
            out.append(hex[u & 0xF]);
        }
    }
    out.append(run, end - run);
    out.append('"');
}

void OrderedJson::writeTo(QByteArray& out) const
{
    std::visit(
        [&out](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                out.append("null");
            } else if constexpr (std::is_same_v<T, bool>) {
                out.append(v ? "true" : "false");
            } else if constexpr (std::is_same_v<T, qint64>) {
                out.append(QByteArray::number(v));
            } else if constexpr (std::is_same_v<T, double>) {
                // JSON has no notation for NaN or infinity. Finite values get 17 significant
                // digits, enough to read back the same double, though 0.1 is written as
                // 0.10000000000000001.
                if (!std::isfinite(v))
                    out.append("null");
                else
                    out.append(QByteArray::number(v, 'g', 17));
            } else if constexpr (std::is_same_v<T, QString>) {
                appendJsonString(out, v);
            } else if constexpr (std::is_same_v<T, Elements>) {
                out.append('[');
                bool first = true;
                for (const OrderedJson& e : v) {
                    if (!first)
                        out.append(',');
                    first = false;
                    e.writeTo(out);
                }
                out.append(']');
            } else {
                out.append('{');
                bool first = true;
                for (const auto& [k, e] : v) {
                    if (!first)
                        out.append(',');
                    first = false;
                    appendJsonString(out, k);
                    out.append(':');
                    e.writeTo(out);
                }
                out.append('}');
            }
        },
        _value);
}

QByteArray OrderedJson::toJson() const
{
    QByteArray out;
    writeTo(out);
    return out;
}

QJsonValue OrderedJson::toJsonValue() const
{
    return std::visit(
        [](const auto& v) -> QJsonValue {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return QJsonValue(QJsonValue::Null);
            } else if constexpr (std::is_same_v<T, Elements>) {
                QJsonArray a;
                for (const OrderedJson& e : v)
                    a.append(e.toJsonValue());
                return a;
            } else if constexpr (std::is_same_v<T, Members>) {
                QJsonObject o;
                for (const auto& [k, e] : v)
                    o.insert(k, e.toJsonValue());
                return o;
            } else {
                // The scalars left here, bool, qint64, double and QString, each have a matching
                // QJsonValue constructor.
                return QJsonValue(v);
            }
        },
        _value);
}
