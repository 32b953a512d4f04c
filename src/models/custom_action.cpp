/*
 * Writes a quick action to JSON and reads it back, so the two key names must stay alike in both
 * methods.
 */
#include "models/custom_action.h"

#include <QJsonValue>

OrderedJson CustomAction::toJson() const
{
    OrderedJson json = OrderedJson::object();
    json.insert(QStringLiteral("emoji"), _emoji);
    json.insert(QStringLiteral("label"), _label);
    return json;
}

std::optional<CustomAction> CustomAction::fromJson(const QJsonObject& json)
{
    const QJsonValue emoji = json.value(QStringLiteral("emoji"));
    const QJsonValue label = json.value(QStringLiteral("label"));
    // A missing key reads as undefined and fails too; empty texts pass.
    if (!emoji.isString() || !label.isString())
        return std::nullopt;
    return CustomAction(emoji.toString(), label.toString());
}
