#pragma once

#include "app_export.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

class QSettings;

// The key-value preference store (booleans, integers, doubles, strings,
// string lists). One process-wide instance; every state entry reads and
// writes its own keys. A value of the wrong type reads as absent, so a
// damaged store gives each entry its default. Secrets never go here.
class APP_EXPORT PreferenceStore {
public:
    virtual ~PreferenceStore() = default;

    virtual std::optional<QVariant> value(const QString& key) const = 0;
    virtual void setValue(const QString& key, const QVariant& value) = 0;
    virtual void remove(const QString& key) = 0;
    virtual bool contains(const QString& key) const = 0;
    virtual QStringList keys() const = 0;

    std::optional<bool> getBool(const QString& key) const;
    std::optional<qint64> getInt(const QString& key) const;
    std::optional<double> getDouble(const QString& key) const;
    std::optional<QString> getString(const QString& key) const;
    std::optional<QStringList> getStringList(const QString& key) const;

    void setBool(const QString& key, bool v) { setValue(key, v); }
    void setInt(const QString& key, qint64 v) { setValue(key, v); }
    void setDouble(const QString& key, double v) { setValue(key, v); }
    void setString(const QString& key, const QString& v) { setValue(key, v); }
    void setStringList(const QString& key, const QStringList& v) { setValue(key, v); }
};

// Backed by QSettings (the platform's own format and location).
class APP_EXPORT SettingsPreferenceStore final : public PreferenceStore {
public:
    // The user's preferences of this application.
    SettingsPreferenceStore();
    // A given INI file (tests, portable set-ups).
    explicit SettingsPreferenceStore(const QString& iniPath);
    ~SettingsPreferenceStore() override;

    std::optional<QVariant> value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;
    bool contains(const QString& key) const override;
    QStringList keys() const override;

private:
    std::unique_ptr<QSettings> _settings;
};

// Kept in memory only (tests).
class APP_EXPORT MemoryPreferenceStore final : public PreferenceStore {
public:
    std::optional<QVariant> value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override { _values.insert(key, value); }
    void remove(const QString& key) override { _values.remove(key); }
    bool contains(const QString& key) const override { return _values.contains(key); }
    QStringList keys() const override { return _values.keys(); }

private:
    QHash<QString, QVariant> _values;
};
