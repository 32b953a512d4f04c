#pragma once

// A preference store for tests that records every write and can be made to
// fail on one key.

#include "platform/preference_store.h"

#include <QString>
#include <QStringList>

#include <stdexcept>

// Keeps values in memory, logs every write ("set:key" / "remove:key") and
// can be told to fail on one key.
class RecordingStore final : public PreferenceStore {
public:
    std::optional<QVariant> value(const QString& key) const override { return _memory.value(key); }
    void setValue(const QString& key, const QVariant& value) override
    {
        if (key == failOn)
            throw std::runtime_error("store failure");
        log.append(QStringLiteral("set:") + key);
        _memory.setValue(key, value);
    }
    void remove(const QString& key) override
    {
        if (key == failOn)
            throw std::runtime_error("store failure");
        log.append(QStringLiteral("remove:") + key);
        _memory.remove(key);
    }
    bool contains(const QString& key) const override { return _memory.contains(key); }
    QStringList keys() const override { return _memory.keys(); }
    // The stored value, or an invalid variant.
    QVariant at(const QString& key) const { return value(key).value_or(QVariant()); }
    QString text(const QString& key) const { return getString(key).value_or(QString()); }

    QStringList log;
    QString failOn;

private:
    MemoryPreferenceStore _memory;
};
