#pragma once

#include "app_export.h"

#include <QString>

#include <optional>

// One entry of a channel's ban list as the server listed it (numeric 367).
class APP_EXPORT ChannelBan {
public:
    ChannelBan() = default;
    // `setBy` is the empty text when the server named nobody; `setAt` is UTC
    // ms since the epoch, or none when the server gave no usable time.
    ChannelBan(const QString& mask, const QString& setBy, std::optional<qint64> setAt)
        : _mask(mask)
        , _setBy(setBy)
        , _setAt(setAt)
    {
    }

    const QString& mask() const { return _mask; }
    const QString& setBy() const { return _setBy; }
    std::optional<qint64> setAt() const { return _setAt; }

private:
    QString _mask;
    QString _setBy;
    std::optional<qint64> _setAt;
};
