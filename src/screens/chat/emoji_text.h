#pragma once

// A piece of message text as one text view: tappable link runs when the
// text holds real links, otherwise its ":name:" codes as inline emoji
// pictures with their fall-back chain; and the own nick's letter colours,
// one palette entry per grapheme cluster, running on across every piece of
// one message.

#include "app_export.h"
#include "screens/chat/message_content.h"

#include <QRegularExpression>

namespace message_content {

// Every C0 control character but tab, line feed and carriage return, and DEL.
APP_EXPORT const QRegularExpression& controlStripRe();

// The text view of `text` (argument order as the callers use it: the text,
// whether the sender is a robot, whether it sits on the own bubble).
APP_EXPORT TextView buildTextWithEmojis(const QString& text, bool isRobot, bool onOwnBubble, RenderContext& context);

// `run` unchanged while letter colouring is off or for an inline picture;
// else one run per grapheme cluster, each taking the next palette colour
// (the cursor advances in `context`). Other style values stay.
APP_EXPORT QList<TextRun> colorizeSpan(const TextRun& run, RenderContext& context);

} // namespace message_content
