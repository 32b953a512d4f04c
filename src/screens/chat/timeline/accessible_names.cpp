/*
 * Builds the plain text a screen reader speaks for a message. messageName asks the content plan
 * whether the body is drawn as Markdown, sends it through markdownPlainText or straight to
 * readableText, and puts the cleaned nick in front. markdownPlainText ends in readableText as
 * well, so control bytes and emoji codes are handled in one place.
 */
#include "screens/chat/timeline/accessible_names.h"

#include "models/irc_message.h"
#include "screens/chat/content/content_chain.h"
#include "services/emoji_service.h"
#include "utils/irc_color_parser.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <QRegularExpression>

#include <cstdlib>

namespace accessible_names {

namespace {

const QRegularExpression& shortcodeRe()
{
    static const QRegularExpression re(QStringLiteral(":[A-Za-z0-9_+\\-]+:"));
    return re;
}

// Control bytes the formatting strip keeps (ESC), and DEL.
const QRegularExpression& leftoverControlRe()
{
    static const QRegularExpression re(QStringLiteral("[\\x00-\\x08\\x0B\\x0C\\x0E-\\x1F\\x7F]"));
    return re;
}

QString withEmoji(const QString& text)
{
    if (!text.contains(u':'))
        return text;
    QString out;
    // Marks how far the text has been copied. An unknown code leaves it in place, so the code goes
    // out as it stands with the next piece; with none known, the last append copies the whole
    // text.
    qsizetype end = 0;
    auto it = shortcodeRe().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        if (match.capturedStart() < end)
            continue;
        const std::optional<QString> emoji = EmojiService::getEmojiUnicode(match.captured());
        if (!emoji)
            continue;
        out += QStringView(text).mid(end, match.capturedStart() - end);
        out += *emoji;
        end = match.capturedEnd();
    }
    out += QStringView(text).mid(end);
    return out;
}

} // namespace

QString readableText(const QString& text)
{
    // The IRC strip goes first: a colour code is a control byte followed by digits, and with the
    // byte gone the digits would stay as text. Emoji go last, when no control byte can split a
    // code any more.
    QString plain = IRCColorParser::stripIRCFormatting(text);
    plain.remove(leftoverControlRe());
    return withEmoji(plain);
}

QString markdownPlainText(const QString& markdown)
{
    static const bool registered = [] {
        cmark_gfm_core_extensions_ensure_registered();
        return true;
    }();
    Q_UNUSED(registered);
    const QByteArray utf8 = IRCColorParser::stripIRCFormatting(markdown).toUtf8();
    cmark_parser* parser = cmark_parser_new(CMARK_OPT_DEFAULT);
    for (const char* name : { "table", "strikethrough", "autolink", "tasklist" }) {
        if (cmark_syntax_extension* extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser, extension);
    }
    cmark_parser_feed(parser, utf8.constData(), size_t(utf8.size()));
    cmark_node* root = cmark_parser_finish(parser);
    // The finished tree belongs to the caller, so the parser can go now and the tree after
    // rendering.
    cmark_parser_free(parser);
    if (!root)
        return readableText(markdown);
    // Width 0 turns line wrapping off.
    char* rendered = cmark_render_plaintext(root, CMARK_OPT_DEFAULT, 0);
    cmark_node_free(root);
    QString plain = QString::fromUtf8(rendered);
    std::free(rendered);
    // One line per block; the blank lines between paragraphs say nothing.
    static const QRegularExpression blankLines(QStringLiteral("\\n{2,}"));
    plain.replace(blankLines, QStringLiteral("\n"));
    return readableText(plain.trimmed());
}

QString messageName(const IRCMessage& message)
{
    QString body;
    if (!message.isSystem() && !message.isAction()) {
        const message_content::ContentPlan plan = message_content::buildMessageContent(
            message.message(), false, false, false, message_content::ContentInputs {});
        const bool markdown = plan.step == message_content::ContentStep::Markdown
            || plan.step == message_content::ContentStep::IndentedCode;
        if (markdown && !plan.pieces.isEmpty())
            body = markdownPlainText(plan.pieces.first().markdown);
        else
            body = readableText(message.message());
    } else {
        body = readableText(message.message());
    }
    // A nick made up of control bytes alone comes out empty and counts as no author.
    const QString nick = readableText(message.nick());
    if (nick.isEmpty())
        return body;
    if (message.isAction())
        return QStringLiteral("* ") + nick + QLatin1Char(' ') + body;
    if (message.isSystem())
        return nick + QLatin1Char(' ') + body;
    return nick + QStringLiteral(": ") + body;
}

} // namespace accessible_names
