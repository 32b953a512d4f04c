// Fuzz target for how a message's text is drawn: the content chain's one
// decision (Markdown, media and call links, link previews, inline data
// pictures, robot text, IRC formatting, emoji text) and the Markdown blocks
// of every Markdown piece, as the rows build them; then the same text read
// directly as Markdown.
//
// Input: a byte of look flags (theme, own bubble, robot, letter colours),
// then the text.

#include "fuzz_support.h"

#include "screens/chat/content/content_chain.h"
#include "screens/chat/content/markdown_blocks.h"

#include <QImage>

using namespace fuzz;
using namespace message_content;

namespace {

void touchRuns(const QList<TextRun>& runs)
{
    for (const TextRun& run : runs) {
        touch(run.text);
        touch(run.link);
    }
}

void checkDocument(const MarkdownDocument& doc)
{
    for (const MarkdownBlock& block : doc.blocks) {
        check(block.quoteDepth >= 0 && block.listDepth >= 0);
        switch (block.kind) {
        case MarkdownBlockKind::Heading:
            check(block.headingLevel >= 1 && block.headingLevel <= 6);
            break;
        case MarkdownBlockKind::Code:
            check(block.code.has_value() && !block.code->code.contains(u'\t'));
            touch(block.code->language);
            touch(block.code->code);
            break;
        case MarkdownBlockKind::Table:
            check(block.table.has_value());
            for (const auto& row : block.table->rows)
                for (const auto& cell : row)
                    touchRuns(cell);
            break;
        default:
            break;
        }
        touchRuns(block.runs);
        touch(block.marker);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in(data, size);
    const uchar flags = in.byte();
    const QString text = QString::fromUtf8(in.rest());

    ContentInputs inputs;
    inputs.darkTheme = flags & 1;
    inputs.textPrimary = inputs.darkTheme ? 0xFFECECEC : 0xFF202124;
    inputs.nickLetterColors = flags & 8;
    inputs.currentNick = QStringLiteral("ana");
    const bool onOwnBubble = flags & 2;
    const bool isRobot = flags & 4;
    const ContentPlan plan
        = buildMessageContentRaw(text, onOwnBubble, std::nullopt, isRobot, false, inputs);
    for (const ContentPiece& piece : plan.pieces) {
        touchRuns(piece.text.runs);
        touch(piece.address);
        touch(piece.label);
        switch (piece.kind) {
        case PieceKind::Markdown:
            checkDocument(buildMarkdownBlocks(piece.markdown, piece.dark, piece.markdownStyle, inputs.textPrimary));
            break;
        case PieceKind::DataImageBox:
            // The row decodes what the plan did not mark broken.
            if (!piece.broken)
                touch(qint64(decodeDataImage(piece.address).sizeInBytes()));
            break;
        default:
            break;
        }
    }

    checkDocument(buildMarkdownBlocks(text, inputs.darkTheme, TextStyle {}, inputs.textPrimary));
    return 0;
}
