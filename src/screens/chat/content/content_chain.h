#pragma once

// The one decision of how an ordinary message's text is drawn: a fixed
// chain of tests over the text, the first that fires decides. The result is
// a plain value, the content plan: which step fired and the pieces the row
// lays out top to bottom. Building a plan reads nothing but its arguments,
// so a row can be planned (and tested) without a window.
//
// Text is never markup here: pieces carry the message's own characters
// (control characters removed) and the view escapes them when it turns them
// into StyledText or rich text.

#include "app_export.h"
#include "screens/chat/content/message_content.h"
#include "views/data_image.h"

#include <QList>
#include <QRegularExpression>
#include <QSize>
#include <QString>

#include <optional>

class QImage;
namespace shell {
class Router;
}
class UrlLauncher;

namespace message_content {

// Which test of the chain decided.
enum class ContentStep {
    IndentedCode, // indented lines made a code block (drawn as Markdown)
    Markdown,
    Media,        // image, video or voice-clip addresses with their previews
    Conference,   // a video-conference link
    LinkPreview,  // real links: the text and a preview of the first
    DataImage,    // an inline "data:image/" picture
    VideoLinks,   // video boxes
    ImageLinks,   // image boxes
    RobotText,    // a robot's text without formatting
    PlainText,    // no formatting codes: emoji text
    StrippedText, // codes the formatter made nothing of, removed
    IrcText,      // IRC colours and styles
};

enum class PieceKind {
    Text,             // `text`
    Markdown,         // `markdown`, `dark`, `markdownStyle`
    MediaPreview,     // `address`, `isVideo`, `isAudio`
    LinkPreview,      // `address` (the address the first link opens)
    ConferenceButton, // `label`; its tap runs the conference action on `address`
    ConferenceLink,   // `address` as underlined text in `linkColor`, with a copy button
    DataImageBox,     // `address` (the data address), `isGif`, `broken`
    VideoBox,         // `address` (opened on a tap), `label`
    ImageBox,         // `address`, `decodeWidth`
    Spacer,           // `spacing` px of empty height
};

struct ContentPiece {
    PieceKind kind = PieceKind::Text;
    TextView text;
    QString markdown;
    bool dark = false;
    TextStyle markdownStyle;
    QString address;
    bool isVideo = false;
    bool isAudio = false;
    bool isGif = false;
    bool broken = false;  // the broken-image placeholder instead of the picture
    QSize maxSize;        // boxes: the most room they take
    int decodeWidth = 0;  // image boxes: px the picture is decoded at (never enlarged)
    QRgb borderColor = 0; // boxes: their thin border
    QRgb linkColor = 0;   // conference link row
    QString label;        // conference button, video box
    qreal spacing = 0;    // spacers

    bool operator==(const ContentPiece&) const = default;
};

struct ContentPlan {
    ContentStep step = ContentStep::PlainText;
    QList<ContentPiece> pieces;

    bool operator==(const ContentPlan&) const = default;
};

// What a build reads besides the text, taken once per build by the caller.
struct ContentInputs {
    bool nickLetterColors = false; // the notification setting
    QString currentNick;           // "" while there is none
    QRgb textPrimary = 0xFF000000; // the theme's
    bool darkTheme = false;        // the theme's background is dark
    qreal preferredEmojiSize = 40; // "message_emoji_size"
    // The fill the text is drawn on; unknown leaves its colours as sent.
    readable_color::Background background;

    bool operator==(const ContentInputs&) const = default;
};

// The configured hosts the patterns are built from. `conferenceHost` and
// `mediaDeliveryHost` are addresses ("https://host[:port]"); the voice-clip
// location is an address prefix ending in "/".
struct ContentHosts {
    QString conferenceHost;
    QString mediaDeliveryHost;
    QString voiceClipLocation;

    // The deployment's.
    static ContentHosts fromDeployment();
    bool operator==(const ContentHosts&) const = default;
};

// The chain's patterns over one set of hosts. Built once per set of hosts
// and shared by every row.
struct APP_EXPORT ContentPatterns {
    explicit ContentPatterns(const ContentHosts& hosts);

    ContentHosts hosts;
    QString conferenceAuthority; // "host[:port]", lower case; "" when unset
    QString voiceClipLocation;   // lower case
    QRegularExpression inlineCodeRe;
    QRegularExpression headingRe;
    QRegularExpression boldRe;
    QRegularExpression ulRe;
    QRegularExpression olRe;
    QRegularExpression quoteRe;
    QRegularExpression mediaUrlRe;
    QRegularExpression videoConferenceUrlRe;
    QRegularExpression videoUrlRe;
    QRegularExpression imageUrlRe;
    QRegularExpression indentedCodeRe;
};

// The patterns over the deployment's hosts, rebuilt only when those change.
APP_EXPORT const ContentPatterns& contentPatterns();

// The render context a build starts from.
APP_EXPORT RenderContext renderContextFor(const ContentInputs& inputs, bool onOwnBubble,
                                          std::optional<qreal> emojiSizeOverride);

// The plan of one message text. `selectable` is accepted for the callers'
// sake and ignored: nothing built here is selectable by itself except the
// IRC-formatted text.
APP_EXPORT ContentPlan buildMessageContent(const QString& text, bool onOwnBubble, bool isRobot, bool selectable,
                                           const ContentInputs& inputs,
                                           std::optional<qreal> emojiSizeOverride = std::nullopt);
APP_EXPORT ContentPlan buildMessageContentRaw(const QString& text, bool onOwnBubble,
                                              std::optional<qreal> emojiSizeOverride, bool isRobot, bool selectable,
                                              const ContentInputs& inputs);
// The same over explicit patterns (tests point the hosts elsewhere).
APP_EXPORT ContentPlan buildMessageContentRaw(const QString& text, bool onOwnBubble,
                                              std::optional<qreal> emojiSizeOverride, bool isRobot,
                                              const ContentInputs& inputs, const ContentPatterns& patterns);

// --- inline data images -------------------------------------------------------

// Decoded by views/data_image.h, bounded by its box and allocation limit.
using data_image::decodeDataImage;
using data_image::isDecodableDataImage;
using data_image::kDataImageBox;

// --- actions -------------------------------------------------------------------

// The conference button: a call in the link's room when the link names one,
// the profile's nick is known (`profileNick`) and the screen's call views
// answer the shell's StartCall, else the link opened in the browser when the launcher can open it.
APP_EXPORT void runConferenceAction(const QString& url, const QString& conferenceHost,
                                    const std::optional<QString>& profileNick, shell::Router& calls,
                                    UrlLauncher& launcher);

} // namespace message_content
