/*
 * Writes a text view, a list of styled runs over a base style, as one markup string. toStyledText
 * first settles which of two dialects the whole text uses, then opens the base's tags once and
 * goes through the runs, adding for each just the tags that differ from the base. One Writer
 * collects the output, so the handling of blanks carries on from run to run. Anchors, pictures and
 * style tags sit inside the base's tags and are closed in reverse order.
 */
#include "screens/chat/styled_text.h"

#include "screens/chat/emoji_text.h"
#include "views/emoji_chain_image.h"

#include <QColor>
#include <QUrl>

#include <cmath>

namespace message_content {

namespace {

// Carriage return is among the dropped ones, so "\r\n" gives a single line break.
bool isDroppedControl(char16_t c)
{
    return (c < 0x20 && c != u'\n' && c != u'\t') || c == 0x7F;
}

// Appends escaped text, remembering across calls whether the last
// character written was a blank (or a line start), so that runs of blanks
// split over several runs still keep every blank.
class Writer {
public:
    void text(QStringView text)
    {
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u == u'\n') {
                _out += QLatin1String("<br>");
                _afterBlank = true;
            } else if (isDroppedControl(u)) {
                // _afterBlank stays as it was: in blank, 0x02, blank the second blank still counts
                // as following the first.
                continue;
            } else if (c.isSpace()) {
                // Markup folds a run of ordinary blanks into one, so the second and later ones are
                // written as non-breaking: "a", three blanks, "b" gives one plain and two
                // non-breaking. A tab counts as one blank.
                _out += _afterBlank ? QLatin1String("&nbsp;") : QLatin1String(" ");
                _afterBlank = true;
            } else {
                _afterBlank = false;
                switch (u) {
                case u'<': _out += QLatin1String("&lt;"); break;
                case u'>': _out += QLatin1String("&gt;"); break;
                case u'&': _out += QLatin1String("&amp;"); break;
                case u'"': _out += QLatin1String("&quot;"); break;
                default: _out += c;
                }
            }
        }
    }
    // Goes out unescaped and leaves _afterBlank alone, since a tag draws nothing: blanks on both
    // sides of a closing tag are still one run. Message text must go through text() instead.
    void markup(QLatin1String tag) { _out += tag; }
    void markup(const QString& tag) { _out += tag; }
    // A picture stands where text would: a blank after it is its own.
    void picture(const QString& tag)
    {
        _out += tag;
        _afterBlank = false;
    }
    QString take() { return std::move(_out); }

private:
    QString _out;
    bool _afterBlank = true;
};

QString rgbaCss(QRgb color)
{
    if (qAlpha(color) == 255)
        return QColor::fromRgba(color).name(QColor::HexRgb);
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(qRed(color))
        .arg(qGreen(color))
        .arg(qBlue(color))
        .arg(QString::number(qAlpha(color) / 255.0, 'g', 3));
}

QString number(qreal value) { return QString::number(value, 'g', 6); }

// What a run changes against the base, as the tags to open (in order) and
// to close (reversed).
struct Tags {
    QString open;
    QString close;
};

// Tags can add to the base but not take away: a run without italic inside an italic base gets no
// tag and stays italic. Size, exact weight, spacing and family have no tag in this dialect.
Tags styledTags(const TextStyle& style, const TextStyle& base)
{
    Tags tags;
    QStringList closes;
    if (style.color && style.color != base.color) {
        tags.open += QStringLiteral("<font color=\"%1\">").arg(markupColor(*style.color));
        closes.prepend(QStringLiteral("</font>"));
    }
    const bool bold = style.weight.value_or(base.weight.value_or(400)) >= kBoldWeight;
    if (bold && base.weight.value_or(400) < kBoldWeight) {
        tags.open += QLatin1String("<b>");
        closes.prepend(QStringLiteral("</b>"));
    }
    if (style.italic && !base.italic) {
        tags.open += QLatin1String("<i>");
        closes.prepend(QStringLiteral("</i>"));
    }
    if (style.underline && !base.underline) {
        tags.open += QLatin1String("<u>");
        closes.prepend(QStringLiteral("</u>"));
    }
    if (style.strikeOut && !base.strikeOut) {
        tags.open += QLatin1String("<s>");
        closes.prepend(QStringLiteral("</s>"));
    }
    // closes was filled from the front, so colour, bold and italic opened in that order close as
    // italic, bold, colour.
    tags.close = closes.join(QString());
    return tags;
}

// RichText: one span whose style says everything that differs.
Tags richTags(const TextStyle& style, const TextStyle& base)
{
    QStringList css;
    if (style.color && style.color != base.color)
        css << QStringLiteral("color:") + rgbaCss(*style.color);
    // Not compared with the base: toStyledText writes no background for the base, so a run's own
    // is stated even when the two are equal.
    if (style.background)
        css << QStringLiteral("background-color:") + rgbaCss(*style.background);
    if (style.pixelSize && style.pixelSize != base.pixelSize)
        css << QStringLiteral("font-size:%1px").arg(number(*style.pixelSize));
    if (style.weight && style.weight != base.weight)
        css << QStringLiteral("font-weight:%1").arg(*style.weight);
    if (style.letterSpacing && style.letterSpacing != base.letterSpacing)
        css << QStringLiteral("letter-spacing:%1px").arg(number(*style.letterSpacing));
    if (style.italic && !base.italic)
        css << QStringLiteral("font-style:italic");
    QStringList decorations;
    if (style.underline && !base.underline)
        decorations << QStringLiteral("underline");
    if (style.strikeOut && !base.strikeOut)
        decorations << QStringLiteral("line-through");
    if (!decorations.isEmpty())
        css << QStringLiteral("text-decoration:") + decorations.join(u' ');
    if (!style.fontFamily.isEmpty() && style.fontFamily != base.fontFamily) {
        // The family goes into a quoted attribute: only letters, digits,
        // blanks, "-" and "_" are kept.
        QString family;
        for (const QChar c : style.fontFamily)
            if (c.isLetterOrNumber() || c == u' ' || c == u'-' || c == u'_')
                family += c;
        if (!family.isEmpty())
            css << QStringLiteral("font-family:'%1'").arg(family);
    }
    if (css.isEmpty())
        return {};
    return { QStringLiteral("<span style=\"%1\">").arg(css.join(u';')), QStringLiteral("</span>") };
}

QString pictureTag(const InlineEmoji& emoji, bool rich)
{
    // The chain is asked at the emoji size; an animated picture is drawn
    // kAnimatedExtra larger than that.
    const qreal emojiSize = emoji.animated ? emoji.size - kAnimatedExtra : emoji.size;
    const QString source = EmojiChainImageProvider::url(emoji.code, emojiSize).toString(QUrl::FullyEncoded);
    const int side = int(std::lround(emoji.size));
    if (rich)
        return QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%2\" style=\"vertical-align:middle\">")
            .arg(attributeAddress(source, true))
            .arg(side);
    return QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%2\" align=\"middle\">")
        .arg(attributeAddress(source, false))
        .arg(side);
}

} // namespace

QString markupColor(QRgb color)
{
    // With alpha the form is #aarrggbb, alpha first: half-transparent red is #80ff0000.
    return QColor::fromRgba(color).name(qAlpha(color) == 255 ? QColor::HexRgb : QColor::HexArgb);
}

QString escapeStyledText(QStringView text)
{
    Writer w;
    w.text(text);
    return w.take();
}

// Makes an address fit between double quotes in a tag. Quotes, angle brackets, control characters
// and blanks are percent-encoded, so a double quote becomes %22; a "%" already there is left
// alone, so an encoded address isn't encoded twice.
QString attributeAddress(const QString& address, bool rich)
{
    QString out;
    out.reserve(address.size());
    for (const QChar c : address) {
        const char16_t u = c.unicode();
        if (u <= 0x20 || u == 0x7F || u == u'"' || u == u'\'' || u == u'<' || u == u'>' || u == u'`'
            || c.isSpace()) {
            out += QString::fromLatin1(QUrl::toPercentEncoding(QString(c)));
        } else if (rich && u == u'&') {
            out += QLatin1String("&amp;");
        } else {
            out += c;
        }
    }
    return out;
}

StyledText toStyledText(const TextView& view)
{
    StyledText result;
    // One run with a background switches the whole text to spans, because styledTags can't express
    // it. The choice must come before the first tag, as the base's tags depend on it.
    for (const TextRun& run : view.runs)
        if (run.style.background) {
            result.rich = true;
            break;
        }
    const bool rich = result.rich;
    const TextStyle& base = view.base;

    Writer w;
    QString baseClose;
    // Of the base, just colour, italic, underline and strike-out go into the markup; its size,
    // weight and family must be set by whoever shows the text.
    if (base.color) {
        w.markup(rich ? QStringLiteral("<span style=\"color:%1\">").arg(rgbaCss(*base.color))
                      : QStringLiteral("<font color=\"%1\">").arg(markupColor(*base.color)));
        baseClose.prepend(rich ? QStringLiteral("</span>") : QStringLiteral("</font>"));
    }
    if (base.italic) {
        w.markup(QLatin1String("<i>"));
        baseClose.prepend(QStringLiteral("</i>"));
    }
    if (base.underline) {
        w.markup(QLatin1String("<u>"));
        baseClose.prepend(QStringLiteral("</u>"));
    }
    if (base.strikeOut) {
        w.markup(QLatin1String("<s>"));
        baseClose.prepend(QStringLiteral("</s>"));
    }

    // Consecutive runs of one address share one anchor (letter colouring
    // cuts a link into one run per character).
    QString openLink;
    const auto closeLink = [&] {
        if (!openLink.isEmpty())
            w.markup(QLatin1String("</a>"));
        openLink.clear();
    };
    for (const TextRun& run : view.runs) {
        // Compared before the run's content is looked at, so a picture can stand inside a link
        // too. For links none, A, A, B the anchor opens at the second run, stays for the third and
        // closes before B's opens.
        if (run.link != openLink) {
            closeLink();
            if (!run.link.isEmpty()) {
                w.markup(QStringLiteral("<a href=\"%1\">").arg(attributeAddress(run.link, rich)));
                openLink = run.link;
            }
        }
        if (run.emoji) {
            w.picture(pictureTag(*run.emoji, rich));
            continue;
        }
        // Skipped after the link was dealt with: an empty run still ends or begins an anchor.
        if (run.text.isEmpty())
            continue;
        const Tags tags = rich ? richTags(run.style, base) : styledTags(run.style, base);
        w.markup(tags.open);
        w.text(run.text);
        w.markup(tags.close);
    }
    // The last run may have left an anchor open; it has to close before the base's tags that
    // surround it.
    closeLink();
    w.markup(baseClose);
    result.markup = w.take();
    return result;
}

} // namespace message_content
