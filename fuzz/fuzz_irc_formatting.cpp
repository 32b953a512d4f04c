// Fuzz target for IRC formatting codes in message text: the parser that
// turns them into styled runs, the views' colours for those runs, and the
// strippers the robot lines and the radio go through.

#include "fuzz_support.h"

#include "providers/tessaly_radio_dj_provider.h"
#include "screens/radio/radio_cards.h"
#include "utils/irc_color_parser.h"
#include "views/irc_span_colors.h"

#include <QColor>

using namespace fuzz;

namespace {

bool isFormattingCode(QChar c)
{
    switch (c.unicode()) {
    case 0x02:
    case 0x03:
    case 0x0F:
    case 0x11:
    case 0x16:
    case 0x1D:
    case 0x1E:
    case 0x1F:
        return true;
    default:
        return false;
    }
}

bool hasFormattingCode(const QString& text)
{
    return std::any_of(text.begin(), text.end(), isFormattingCode);
}

void checkIndex(const std::optional<int>& index)
{
    if (index)
        check(IRCColorParser::rgbaForIndex(*index).has_value());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(Input::whole(data, size));

    const QList<IRCStyledSpan> spans = IRCColorParser::parseIRCMessage(text);
    check(!spans.isEmpty());
    // Runs hold no codes, unless the text made no run and comes back whole.
    const bool whole = spans.size() == 1 && spans.first().text == text;
    for (const IRCStyledSpan& span : spans) {
        check(whole || (!span.text.isEmpty() && !hasFormattingCode(span.text)));
        checkIndex(span.colorIndex);
        checkIndex(span.backgroundIndex);
        check(span.fontWeight == 400 || span.fontWeight == 700);
        touch(span.text);
    }

    const QList<IRCColoredSpan> coloured = IRCSpanColors::parseIRCMessage(text, QColor(0xFF202124));
    check(coloured.size() == spans.size());
    for (const IRCColoredSpan& span : coloured)
        check(span.color.isValid() && (!span.backgroundColor || span.backgroundColor->isValid()));

    for (const bool aggressive : { false, true }) {
        const QString stripped = IRCColorParser::stripIRCFormatting(text, { aggressive });
        check(!hasFormattingCode(stripped) && !stripped.contains(u'≡'));
        if (!aggressive)
            check(IRCColorParser::stripIRCFormatting(stripped) == stripped);
        touch(stripped);
    }

    const QString radio = stripTessalyIrcFormatting(text);
    check(!hasFormattingCode(radio) && radio == radio.trimmed());
    check(radio_cards::_stripIrcFormatting(text) == radio);
    touch(parseDirudozEvuzeLiveDjName(text));
    touch(parseDirudozEvuzeDjOffName(text));
    return 0;
}
