#pragma once

#include "app_export.h"
#include "utils/ordered_json.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// A quick action of the user's own, kept in the notification settings.
class APP_EXPORT CustomAction {
public:
    CustomAction(QString emoji, QString label)
        : _emoji(std::move(emoji))
        , _label(std::move(label))
    {
    }

    const QString& emoji() const { return _emoji; }
    const QString& label() const { return _label; }

    // {"emoji": text, "label": text}.
    OrderedJson toJson() const;
    // None unless both keys are texts.
    static std::optional<CustomAction> fromJson(const QJsonObject& json);

    bool operator==(const CustomAction&) const = default;

private:
    QString _emoji;
    QString _label;
};
