#pragma once

// The looks of the interactive actions (a kiss, a poke, a coffee, ...): what
// a received one shows and what the user menu offers to send. Kept in the
// chat events' namespace, where the received lines are decided.

#include "app_export.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace chat_events {

// --- received actions --------------------------------------------------------------

// How a received action looks: the emoji, the text after the sender's
// nick, the colour, the particle emojis and whether the overlay shakes.
struct ActionLook {
    QString emoji;
    QString text;
    QColor color;
    QStringList particles;
    bool shake = false;
};

// The eleven kinds in their fixed order.
APP_EXPORT const QList<std::pair<QString, ActionLook>>& actionLooks();
// The look of a kind; none for a kind that is not in the table.
APP_EXPORT std::optional<ActionLook> actionLookFor(const QString& kind);

} // namespace chat_events
