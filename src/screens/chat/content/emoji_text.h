#pragma once

// A piece of message text as one text view: tappable link runs when the
// text holds real links, otherwise its ":name:" codes as inline emoji
// pictures with their fall-back chain; and the own nick's letter colours,
// one palette entry per grapheme cluster, running on across every piece of
// one message.

#include "app_export.h"
#include "screens/chat/content/message_content.h"
#include "screens/chat/content/message_links.h"

#include <QRegularExpression>

#include <optional>

namespace message_content {

// Every C0 control character but tab, line feed and carriage return, and DEL.
APP_EXPORT const QRegularExpression& controlStripRe();

// A colour code with its numbers (0x03, then one or two digits and an
// optional comma with one or two more). Text handed to the builder is not
// IRC-formatted, so the numbers would otherwise show as stray digits.
APP_EXPORT const QRegularExpression& colorCodeRe();

// The colours and sizes the builder uses.
inline constexpr QRgb kWhite = 0xFFFFFFFF;
inline constexpr QRgb kRobotTextColor = 0xFF8B6914;
inline constexpr QRgb kLinkColorOnOwnBubble = 0xFF40C4FF;
inline constexpr QRgb kLinkColor = 0xFF2196F3;
inline constexpr qreal kPlainTextSize = 15;
inline constexpr qreal kRobotTextSize = 16;
inline constexpr int kPlainWeight = 400;
inline constexpr int kRobotWeight = 500;
inline constexpr qreal kRobotLetterSpacing = 0.3;
inline constexpr qreal kEmojiTextLineHeight = 1.6;
// Animated pictures are drawn this much larger than still ones.
inline constexpr qreal kAnimatedExtra = InlineEmoji::kAnimatedExtra;
// A code that stays text is as large as plain text.
static_assert(InlineEmoji::kCodeTextSize == kPlainTextSize);

// The inline picture of a code (views/inline_emoji.h).
using ::inlineEmojiFor;

// The text view of `text` (argument order as the callers use it: the text,
// whether the sender is a robot, whether it sits on the own bubble).
APP_EXPORT TextView buildTextWithEmojis(const QString& text, bool isRobot, bool onOwnBubble, RenderContext& context);
// The same, given message_links::realUrlMatches(text) found already, so
// that a text is searched for links once.
APP_EXPORT TextView buildTextWithEmojis(const QString& text, bool isRobot, bool onOwnBubble, RenderContext& context,
                                        const QList<message_links::LinkMatch>& textLinks);

// `run` unchanged while letter colouring is off or for an inline picture;
// else one run per grapheme cluster, each taking the next palette colour
// (the cursor advances in `context`). Other style values stay.
APP_EXPORT QList<TextRun> colorizeSpan(const TextRun& run, RenderContext& context);
// The same runs appended to `out`.
APP_EXPORT void colorizeInto(QList<TextRun>& out, const TextRun& run, RenderContext& context);
// Every run of `runs` coloured so, in order.
APP_EXPORT QList<TextRun> colorizeRuns(const QList<TextRun>& runs, RenderContext& context);

} // namespace message_content
