/*
 * Reads typed preferences on top of untyped storage. Every typed getter goes through value(),
 * which the QSettings store and the in-memory store each supply, and gives no value both for a
 * missing key and for one of the wrong type. The conversions allow for INI files, where flags and
 * numbers come back as text.
 */
#include "platform/preference_store.h"

#include <QSettings>

std::optional<bool> PreferenceStore::getBool(const QString& key) const
{
    const auto v = value(key);
    if (!v)
        return std::nullopt;
    if (v->typeId() == QMetaType::Bool)
        return v->toBool();
    // QSettings' INI files give every value back as text.
    if (v->typeId() == QMetaType::QString) {
        const QString s = v->toString();
        // Only these exact spellings count: "1" or "TRUE" gives no value.
        if (s == QLatin1String("true"))
            return true;
        if (s == QLatin1String("false"))
            return false;
    }
    return std::nullopt;
}

namespace {

// A stored value as a number: a flag or a list is none, and any other value
// only when it reads as one whole (`read` is QVariant's converter).
template <typename Number>
std::optional<Number> preferenceNumber(const std::optional<QVariant>& v, Number (QVariant::*read)(bool*) const)
{
    if (!v)
        return std::nullopt;
    // QVariant would turn true into 1, so flags are kept out before converting.
    if (v->typeId() == QMetaType::Bool || v->typeId() == QMetaType::QStringList)
        return std::nullopt;
    bool ok = false;
    const Number n = ((*v).*read)(&ok);
    return ok ? std::optional<Number>(n) : std::nullopt;
}

} // namespace

std::optional<qint64> PreferenceStore::getInt(const QString& key) const
{
    return preferenceNumber<qint64>(value(key), &QVariant::toLongLong);
}

std::optional<double> PreferenceStore::getDouble(const QString& key) const
{
    return preferenceNumber<double>(value(key), &QVariant::toDouble);
}

std::optional<QString> PreferenceStore::getString(const QString& key) const
{
    const auto v = value(key);
    if (!v || v->typeId() != QMetaType::QString)
        return std::nullopt;
    return v->toString();
}

std::optional<QStringList> PreferenceStore::getStringList(const QString& key) const
{
    const auto v = value(key);
    if (!v)
        return std::nullopt;
    // A real list is returned as it is; empty text, further down, becomes a list holding one empty
    // string.
    if (v->typeId() == QMetaType::QStringList)
        return v->toStringList();
    // A one-element list read back from an INI file is plain text.
    if (v->typeId() == QMetaType::QString)
        return QStringList { v->toString() };
    return std::nullopt;
}

// QSettings takes its location from the application's organization and name, which must be set
// before this runs.
SettingsPreferenceStore::SettingsPreferenceStore()
    : _settings(std::make_unique<QSettings>())
{
}

SettingsPreferenceStore::SettingsPreferenceStore(const QString& iniPath)
    : _settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat))
{
}

SettingsPreferenceStore::~SettingsPreferenceStore() = default;

std::optional<QVariant> SettingsPreferenceStore::value(const QString& key) const
{
    // QSettings returns an invalid QVariant for an unknown key; this keeps "not stored" apart from
    // any stored value.
    if (!_settings->contains(key))
        return std::nullopt;
    return _settings->value(key);
}

void SettingsPreferenceStore::setValue(const QString& key, const QVariant& value)
{
    _settings->setValue(key, value);
}

void SettingsPreferenceStore::remove(const QString& key)
{
    _settings->remove(key);
}

bool SettingsPreferenceStore::contains(const QString& key) const
{
    return _settings->contains(key);
}

QStringList SettingsPreferenceStore::keys() const
{
    return _settings->allKeys();
}

std::optional<QVariant> MemoryPreferenceStore::value(const QString& key) const
{
    const auto it = _values.constFind(key);
    if (it == _values.cend())
        return std::nullopt;
    return *it;
}
