// How a message's text is drawn: the step of the content chain that decides
// and the pieces it lays out, over the texts people (and robots, and
// hostile senders) write.

#include "../chat_fixture.h"
#include "config/deployment_settings.h"
#include "models/app_theme.h"
#include "platform/url_launcher.h"
#include "providers/notification_settings_provider.h"
#include "providers/theme_provider.h"
#include "recording_shell.h"
#include "recording_url_launcher.h"
#include "screens/chat/content/content_chain.h"
#include "test_gif.h"
#include "test_main.h"
#include "utils/irc_color_parser.h"
#include "utils/nick_colors.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

using namespace message_content;

namespace {

// Feeds message texts to the content chain and checks which step takes each one and which pieces
// it yields. plan() runs the chain with these fixed hosts, and stepName() and describe() turn the
// result into strings that table rows can state. Further tests look at what the strings leave out:
// runs and colours, box sizes, letter colours, decoding of inline images. The last ones follow a
// tap to a call or the browser, and the screen's own use of the chain. Process-wide settings are
// changed in one test, which restores them before it compares.
const ContentHosts kHosts {
    QStringLiteral("https://meet.example.org"),
    // A dotted quad is no real link, so its addresses reach the boxes.
    QStringLiteral("https://10.0.0.5:8443"),
    QStringLiteral("https://files.example.org/audio/"),
};

// Built on the first call and kept for the whole run, so all plans share one set of patterns that
// depends on kHosts and not on the deployment settings.
const ContentPatterns& patterns()
{
    static const ContentPatterns built(kHosts);
    return built;
}

// The base every test starts from. The text colour is opaque and nearly black, so it cannot be
// mistaken for the white used on the own bubble. Tests change single fields on their own copy.
ContentInputs inputs()
{
    ContentInputs in;
    in.textPrimary = 0xFF101010;
    in.darkTheme = true;
    return in;
}

// The two flags stand in the opposite order in buildMessageContentRaw(): here the robot flag comes
// first, there the bubble. Both are bool, so a swap would compile without complaint.
ContentPlan plan(const QString& text, bool isRobot = false, bool onOwnBubble = false, const ContentInputs& in = inputs())
{
    return buildMessageContentRaw(text, onOwnBubble, std::nullopt, isRobot, in, patterns());
}

// Gives failing rows a readable step instead of a number. The switch has no default, so compilers
// that warn about unhandled enumerators point here when a step is added.
QString stepName(ContentStep step)
{
    switch (step) {
    case ContentStep::IndentedCode: return QStringLiteral("indented code");
    case ContentStep::Markdown: return QStringLiteral("markdown");
    case ContentStep::Media: return QStringLiteral("media");
    case ContentStep::Conference: return QStringLiteral("conference");
    case ContentStep::LinkPreview: return QStringLiteral("link preview");
    case ContentStep::DataImage: return QStringLiteral("data image");
    case ContentStep::VideoLinks: return QStringLiteral("video links");
    case ContentStep::ImageLinks: return QStringLiteral("image links");
    case ContentStep::RobotText: return QStringLiteral("robot text");
    case ContentStep::PlainText: return QStringLiteral("plain text");
    case ContentStep::StrippedText: return QStringLiteral("stripped text");
    case ContentStep::IrcText: return QStringLiteral("irc text");
    }
    // Reached only by a value outside the enumerators; the empty name matches no row.
    return {};
}

// One line per piece: its kind and what it shows. A text piece shows the
// text the chain handed to its builder.
QStringList describe(const ContentPlan& plan)
{
    QStringList lines;
    for (const ContentPiece& p : plan.pieces) {
        switch (p.kind) {
        case PieceKind::Text: lines << QStringLiteral("text:") + p.text.source; break;
        case PieceKind::Markdown: lines << QStringLiteral("markdown:") + p.markdown; break;
        case PieceKind::MediaPreview:
            // The flags are printed after the address, so a row can tell a video from a voice clip
            // even when both end in .mp4.
            lines << QStringLiteral("media:") + p.address + (p.isVideo ? QStringLiteral(" video") : QString())
                    + (p.isAudio ? QStringLiteral(" audio") : QString());
            break;
        case PieceKind::LinkPreview: lines << QStringLiteral("preview:") + p.address; break;
        case PieceKind::ConferenceButton: lines << QStringLiteral("button:") + p.address; break;
        case PieceKind::ConferenceLink: lines << QStringLiteral("link:") + p.address; break;
        // The prefix "data:image/png;base64," is exactly 22 characters long, so the cut keeps the
        // type and drops the payload. Rows can then be written without the encoded bytes, and a
        // broken payload shows through the "broken" mark instead.
        case PieceKind::DataImageBox:
            lines << QStringLiteral("data image:") + (p.isGif ? QStringLiteral("gif ") : QString())
                    + (p.broken ? QStringLiteral("broken ") : QString()) + p.address.left(22);
            break;
        case PieceKind::VideoBox: lines << QStringLiteral("video:") + p.address; break;
        case PieceKind::ImageBox: lines << QStringLiteral("image:") + p.address; break;
        // A spacer is its bare height, so the "8" entries in the tables are gaps and not text,
        // which would carry the "text:" prefix.
        case PieceKind::Spacer: lines << QString::number(p.spacing); break;
        }
    }
    return lines;
}

// A GIF of the wanted size as a data address: 4 by 4 where only the step matters, 600 by 600 where
// scaling is tested.
QString gifAddress(QSize size)
{
    return QStringLiteral("data:image/gif;base64,")
        + QString::fromLatin1(test_gif::make({ { Qt::red }, { Qt::blue } }, size.width(), size.height()).toBase64());
}

// The format serves twice: as the name of Qt's image writer and, in lower case, as the subtype in
// the address. "JPG" therefore gives data:image/jpg.
QString imageAddress(const char* format, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return QStringLiteral("data:image/") + QString::fromLatin1(format).toLower() + QStringLiteral(";base64,")
        + QString::fromLatin1(bytes.toBase64());
}

// The CRC that PNG puts after each chunk, worked out bit by bit with the reflected polynomial.
// Speed is no concern for a 17-byte chunk.
quint32 crc32(const QByteArray& data)
{
    quint32 crc = 0xFFFFFFFF;
    for (const char byte : data) {
        // The cast matters where char is signed: a byte of 0x80 or more would otherwise be
        // sign-extended and flip the upper 24 bits as well.
        crc ^= quint8(byte);
        // Subtracting the low bit from zero gives a mask of all ones or all zeros, so the
        // polynomial is mixed in just when the bit shifted out was 1.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320 & (0u - (crc & 1)));
    }
    return ~crc;
}

// PNG stores its integers with the most significant byte first: 60000, which is 0xEA60, becomes 00
// 00 EA 60.
void appendBigEndian(QByteArray& out, quint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xFF));
}

// A few dozen bytes of PNG whose header claims a picture far beyond what
// may be allocated.
QString hugeDeclaredPng()
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // The chunk is gathered with its type in front because the checksum covers type and data
    // together, but not the length.
    QByteArray chunk("IHDR");
    // Width and height. At four bytes a pixel, 60000 by 60000 would need 14.4 GB.
    appendBigEndian(chunk, 60000);
    appendBigEndian(chunk, 60000);
    // The length is passed because the bytes include zeros, at which a plain C string would end.
    chunk.append("\x08\x06\x00\x00\x00", 5); // 8-bit RGBA, no interlace
    // Counts the data alone, 4 + 4 + 5 = 13 bytes, without the four letters of the type.
    appendBigEndian(png, 13);
    png.append(chunk);
    // A correct checksum keeps the header credible, so the row tests the declared size and not a
    // damaged file.
    appendBigEndian(png, crc32(chunk));
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

} // namespace

// The tables carry most of the knowledge here: a rule of the chain is usually pinned by two
// neighbouring rows that differ in one detail, so a change to a pattern should be read against
// both.
class TstContentChain : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the text, whether a robot sent it, the step that must take it and the pieces
    // in drawing order. Many texts would suit several steps, and the step named in the row settles
    // which one comes first.
    void chainSteps_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isRobot");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QStringList>("pieces");

        // Indented code and Markdown.
        QTest::newRow("second line indented") << "mira:\n  int x = 1;" << false << "indented code"
                                              << QStringList { "markdown:```\nmira:\n  int x = 1;\n```" };
        QTest::newRow("tab-indented line") << "\t\tx = 1" << false << "indented code"
                                           << QStringList { "markdown:```\n\t\tx = 1\n```" };
        // One blank does not make code; two blanks do, and so does a tab, even after a single
        // blank as in a later row.
        QTest::newRow("one blank of indent") << "a\n x" << false << "plain text" << QStringList { "text:a\n x" };
        // A text that already has a fence goes through as it stands, since wrapping it again would
        // nest the fences.
        QTest::newRow("indented with a fence already") << "```\n  x\n```" << false << "markdown"
                                                       << QStringList { "markdown:```\n  x\n```" };
        // Robots get neither the code nor the Markdown step. Line break and indent collapse into
        // one blank, so the two lines become one.
        QTest::newRow("indented from a robot") << "mira:\n  int x = 1;" << true << "robot text"
                                               << QStringList { "text:mira: int x = 1;" };
        QTest::newRow("bold") << "**hola**" << false << "markdown" << QStringList { "markdown:**hola**" };
        QTest::newRow("bold from a robot") << "**hola**" << true << "robot text" << QStringList { "text:**hola**" };
        QTest::newRow("inline code") << "usa `ls -l`" << false << "markdown" << QStringList { "markdown:usa `ls -l`" };
        QTest::newRow("heading") << "## Título" << false << "markdown" << QStringList { "markdown:## Título" };
        // A heading needs a blank after the hash, which keeps hashtags and channel names as plain
        // text.
        QTest::newRow("hashtag is no heading") << "#orbelnet mola" << false << "plain text"
                                               << QStringList { "text:#orbelnet mola" };
        QTest::newRow("list") << "cosas:\n- uno\n- dos" << false << "markdown"
                              << QStringList { "markdown:cosas:\n- uno\n- dos" };
        // The marker is found even when blank lines, one of them holding a space, separate it from
        // the text before.
        QTest::newRow("list after blank lines") << "a\n\n \n* b" << false << "markdown"
                                                << QStringList { "markdown:a\n\n \n* b" };
        QTest::newRow("numbered list") << "1) uno" << false << "markdown" << QStringList { "markdown:1) uno" };
        // The digit after the dot is what separates a decimal number from a numbered item, which
        // needs a blank there.
        QTest::newRow("decimal number") << "1.5 kilos" << false << "plain text" << QStringList { "text:1.5 kilos" };
        QTest::newRow("quote") << "> dijo" << false << "markdown" << QStringList { "markdown:> dijo" };
        // A quote sign counts at the start of a line, not in the middle of one.
        QTest::newRow("arrow mid-line") << "a -> b" << false << "plain text" << QStringList { "text:a -> b" };
        // Markers whose blank is a line break, a tab or a blank beyond ASCII.
        QTest::newRow("heading before a no-break space") << QStringLiteral("#\u00a0Título") << false << "markdown"
                                                         << QStringList { QStringLiteral("markdown:#\u00a0Título") };
        // The line break itself serves as the blank after the dash.
        QTest::newRow("dash at a line end") << "-\nuno" << false << "markdown" << QStringList { "markdown:-\nuno" };
        QTest::newRow("numbered item before a tab") << "2.\tdos" << false << "markdown" << QStringList { "markdown:2.\tdos" };
        QTest::newRow("quote before an em space") << QStringLiteral(">\u2003dijo") << false << "markdown"
                                                  << QStringList { QStringLiteral("markdown:>\u2003dijo") };
        QTest::newRow("blank then tab of indent") << "x\n \ty" << false << "indented code"
                                                  << QStringList { "markdown:```\nx\n \ty\n```" };
        // The formatting codes are removed before the text reaches the Markdown piece, while the
        // asterisks stay for its renderer.
        QTest::newRow("markdown loses IRC codes") << "**\x02hola\x02**" << false << "markdown"
                                                  << QStringList { "markdown:**hola**" };

        // Media links.
        QTest::newRow("word, image in capitals, word")
            << "mira https://x.org/FOTO.PNG y esto" << false << "media"
            << QStringList { "text:mira ", "8", "media:https://x.org/FOTO.PNG", "8", "text: y esto" };
        // The address lies under the audio host in kHosts, and that outweighs the file ending.
        QTest::newRow("voice clip ending in .mp4")
            << "https://files.example.org/audio/nota.mp4" << false << "media"
            << QStringList { "8", "media:https://files.example.org/audio/nota.mp4 audio", "8" };
        // The gaps above and below belong to the media piece and are there even with no text on
        // either side.
        QTest::newRow("video") << "https://x.org/v.webm" << false << "media"
                               << QStringList { "8", "media:https://x.org/v.webm video", "8" };
        // Media wins over a web link in the same message, and the link then gets no preview: it
        // stays in the text piece that follows.
        QTest::newRow("media and a web link")
            << "https://x.org/a.jpg y ejemplo.com" << false << "media"
            << QStringList { "8", "media:https://x.org/a.jpg", "8", "text: y ejemplo.com" };
        // The match stops at the file ending, so the query is cut from the address and shown as
        // text after the picture.
        QTest::newRow("image with a query") << "https://x.org/a.jpg?size=2" << false << "media"
                                            << QStringList { "8", "media:https://x.org/a.jpg", "8", "text:?size=2" };
        // The blank between the addresses becomes a text piece of its own, and each picture brings
        // its own pair of gaps.
        QTest::newRow("two images") << "https://x.org/a.gif https://x.org/b.webp" << false << "media"
                                    << QStringList { "8", "media:https://x.org/a.gif", "8", "text: ", "8",
                                                     "media:https://x.org/b.webp", "8" };
        // Text beside media keeps its codes even from a robot, unlike the robot text step, which
        // removes them.
        QTest::newRow("media from a robot keeps its codes")
            << "\x02ver\x02 https://x.org/a.png" << true << "media"
            << QStringList { "text:\x02ver\x02 ", "8", "media:https://x.org/a.png", "8" };
        // Without a scheme this is neither media nor a previewed link.
        QTest::newRow("image without a scheme") << "x.org/a.jpg" << false << "plain text"
                                                << QStringList { "text:x.org/a.jpg" };
        // Compared with the next row the only difference is the .MOV in the middle, and it is
        // enough to lose the link preview.
        QTest::newRow("media ending after the third dot") << "web.ejemplo.com/v.MOV.txt" << false << "plain text"
                                                          << QStringList { "text:web.ejemplo.com/v.MOV.txt" };
        QTest::newRow("a dot with no media ending") << "web.ejemplo.com/v.txt" << false << "link preview"
                                                    << QStringList { "text:web.ejemplo.com/v.txt",
                                                                     "preview:https://web.ejemplo.com/v.txt" };

        // Conference links.
        QTest::newRow("conference with text around")
            << "únete  https://meet.example.org/sala1  ahora" << false << "conference"
            << QStringList { "text:únete", "8", "button:https://meet.example.org/sala1", "8",
                             "link:https://meet.example.org/sala1", "8", "text:ahora" };
        // With no text behind it the chain ends at the link, without a closing gap. The order gap,
        // button, gap, link puts the button at index 1 and the link at index 3, which
        // boxesKeepTheirLook() relies on.
        QTest::newRow("conference alone") << "https://meet.example.org/sala1" << false << "conference"
                                          << QStringList { "8", "button:https://meet.example.org/sala1", "8",
                                                           "link:https://meet.example.org/sala1" };
        // The room in the fragment is enough here: the host is not the conference host of kHosts.
        QTest::newRow("room in a fragment") << "https://web.example.com/#/video?room=abc" << false << "conference"
                                            << QStringList { "8", "button:https://web.example.com/#/video?room=abc",
                                                             "8", "link:https://web.example.com/#/video?room=abc" };
        // The host alone opens no room, so no button is offered, and it is given no preview
        // either.
        QTest::newRow("conference host without a room") << "https://meet.example.org" << false << "plain text"
                                                        << QStringList { "text:https://meet.example.org" };

        // Real links.
        QTest::newRow("two web links") << "ejemplo.com y https://b.net/x" << false << "link preview"
                                       << QStringList { "text:ejemplo.com y https://b.net/x",
                                                        "preview:https://ejemplo.com" };
        // The string is split after \x03 because a hex escape takes in every hex digit that
        // follows, so "\x0304" would be read as one character. The codes stay in the text piece;
        // the preview address is free of them.
        QTest::newRow("IRC colours and a link") << "\x03"
                                                   "04rojo\x03 ejemplo.com"
                                                << false << "link preview"
                                                << QStringList { "text:\x03"
                                                                 "04rojo\x03 ejemplo.com",
                                                                 "preview:https://ejemplo.com" };
        // A path with /video/ does not make a video box by itself; a real link on another host
        // gets the ordinary preview.
        QTest::newRow("a link on the delivery host by name")
            << "https://b.net/video/x" << false << "link preview"
            << QStringList { "text:https://b.net/video/x", "preview:https://b.net/video/x" };

        // Inline data images.
        const QString png = imageAddress("PNG", QSize(4, 4));
        const QString gif = gifAddress(QSize(4, 4));
        QTest::newRow("tagged PNG and two words") << "[Imagen] " + png + " dos palabras" << false << "data image"
                                                  << QStringList { "data image:" + png.left(22), "text:dos palabras" };
        QTest::newRow("tagged GIF alone") << "[Imagen] " + gif << false << "data image"
                                          << QStringList { "data image:gif " + gif.left(22) };
        // Without the tag in front the picture is not drawn. Its address is dropped and the words
        // on both sides are trimmed and kept as two pieces.
        QTest::newRow("untagged: text before and after") << "mira " + png + " fin" << false << "data image"
                                                         << QStringList { "text:mira", "text:fin" };
        // The payload is not base64, but the message still gets a box, marked broken, so the
        // reader sees that a picture was sent.
        QTest::newRow("broken base64") << "[Imagen] data:image/png;base64,@@@@" << false << "data image"
                                       << QStringList { "data image:broken data:image/png;base64," };
        // With no comma there is no payload to decode. The address has just 14 characters, so
        // describe() prints all of it.
        QTest::newRow("no comma") << "[Imagen] data:image/png" << false << "data image"
                                  << QStringList { "data image:broken data:image/png" };
        // Here the base64 is well formed and it is the image reader that finds no picture in the
        // bytes.
        QTest::newRow("base64 of no picture") << "[Imagen] data:image/png;base64,aG9sYQ==" << false << "data image"
                                              << QStringList { "data image:broken data:image/png;base64," };
        QTest::newRow("huge declared size") << "[Imagen] " + hugeDeclaredPng() << false << "data image"
                                            << QStringList { "data image:broken data:image/png;base64," };
        // Everything after the first picture is dropped along with the second address, including
        // the words behind it.
        QTest::newRow("a second address is not shown")
            << "[Imagen] " + png + " data:image/png;base64,QUJD y más" << false << "data image"
            << QStringList { "data image:" + png.left(22) };

        // Video and image boxes on the delivery host.
        QTest::newRow("video box between words")
            << "mira https://10.0.0.5:8443/o/video/upload/x1 \x02ya\x02" << false << "video links"
            << QStringList { "text:mira ", "video:https://10.0.0.5:8443/o/video/upload/x1", "text: \x02ya\x02" };
        QTest::newRow("image box") << "https://10.0.0.5:8443/o/image/upload/x2" << false << "image links"
                                   << QStringList { "image:https://10.0.0.5:8443/o/image/upload/x2" };
        // In a box step a robot's text is stripped of codes and trimmed, whereas the previous
        // video row keeps both the codes and the blank.
        QTest::newRow("box text from a robot") << "\x02ver\x02   https://10.0.0.5:8443/o/image/upload/x2" << true
                                               << "image links"
                                               << QStringList { "text:ver", "image:https://10.0.0.5:8443/o/image/upload/x2" };
        // The path matches but the address is not the delivery host, and a dotted quad is no real
        // link, so nothing is left but plain text.
        QTest::newRow("another dotted quad") << "https://10.0.0.6/o/image/upload/x2" << false << "plain text"
                                             << QStringList { "text:https://10.0.0.6/o/image/upload/x2" };

        // Formatted or plain text.
        QTest::newRow("plain") << "hola" << false << "plain text" << QStringList { "text:hola" };
        QTest::newRow("robot loses codes") << "\x03"
                                              "04hola  mundo"
                                           << true << "robot text"
                                           << QStringList { "text:hola mundo" };
        QTest::newRow("IRC colours") << "\x03"
                                        "04rojo\x0f normal"
                                     << false << "irc text"
                                     << QStringList { "text:\x03"
                                                      "04rojo\x0f normal" };
        QTest::newRow("lone bold code") << "\x02" << false << "irc text" << QStringList { "text:\x02" };
        // Removing the codes would leave a robot's message empty, so it goes to the IRC step with
        // its source untouched.
        QTest::newRow("codes only, from a robot") << "\x02\x0f" << true << "irc text" << QStringList { "text:\x02\x0f" };
        // The bold code is removed and the escape is not, so the piece holds the stripped text and
        // not the one that was written.
        QTest::newRow("codes and an escape") << "\x02\x1b" << false << "stripped text" << QStringList { "text:\x1b" };
        // The monospace code does not count as formatting when the chain chooses its step, and it
        // stays in the source.
        QTest::newRow("monospace code alone is plain") << "\x11x" << false << "plain text" << QStringList { "text:\x11x" };
        // An empty message still gives one piece, so a view built from the plan has something to
        // hold.
        QTest::newRow("empty") << "" << false << "plain text" << QStringList { "text:" };
    }
    void chainSteps()
    {
        QFETCH(QString, text);
        QFETCH(bool, isRobot);
        QFETCH(QString, step);
        QFETCH(QStringList, pieces);

        const ContentPlan result = plan(text, isRobot);
        // The step is compared before the pieces, because a wrong step makes the pieces differ as
        // well and is the more telling failure.
        QCOMPARE(stepName(result.step), step);
        QCOMPARE(describe(result), pieces);
    }

    // The process's patterns follow the deployment's conference host when
    // the settings are replaced, and go back with them.
    void processPatternsFollowTheSettings()
    {
        const DeploymentSettings saved = DeploymentSettings::instance();
        const QString address = QStringLiteral("https://sala.example.net/reunion");
        // This overload takes no patterns and uses those of the process, so the starting point is
        // checked first: on the unchanged settings the address is an ordinary link.
        QCOMPARE(buildMessageContent(address, false, false, false, inputs()).step, ContentStep::LinkPreview);
        DeploymentSettings moved = saved;
        QVERIFY(moved.set(QStringLiteral("hosts/conference"), QStringLiteral("https://sala.example.net")));
        DeploymentSettings::setInstance(moved);
        // The step is kept in a variable and the settings are restored before the comparison.
        // QCOMPARE leaves the function when it fails, and the moved host would then stay in force
        // for the tests that follow.
        const ContentStep onTheHost = buildMessageContent(address, false, false, false, inputs()).step;
        DeploymentSettings::setInstance(saved);
        QCOMPARE(onTheHost, ContentStep::Conference);
        QCOMPARE(buildMessageContent(address, false, false, false, inputs()).step, ContentStep::LinkPreview);
    }

    // The links of a text piece holding the whole text are the links of
    // its text once control characters are gone.
    void wholeTextLinks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QStringList>("links");
        QTest::newRow("a link") << "mira ejemplo.com ya"
                                << "link preview" << QStringList { "https://ejemplo.com" };
        // The step is chosen on the text as written, where the control character breaks the
        // address, so there is no preview. The text piece finds its links after control characters
        // are removed and still gets one.
        QTest::newRow("a control character inside an address")
            << "mira ejemplo\x01.com ya"
            << "plain text" << QStringList { "https://ejemplo.com" };
        // Split for the same reason as the colour codes: the "e" that follows is a hex digit and
        // would be taken into the escape.
        QTest::newRow("a control character beside an address")
            << "\x1b"
               "ejemplo.com"
            << "link preview" << QStringList { "https://ejemplo.com" };
        QTest::newRow("no address") << "hola, 1.5 kilos"
                                    << "plain text" << QStringList {};
    }
    void wholeTextLinks()
    {
        QFETCH(QString, text);
        QFETCH(QString, step);
        QFETCH(QStringList, links);
        const ContentPlan result = plan(text);
        QCOMPARE(stepName(result.step), step);
        QVERIFY(!result.pieces.isEmpty());
        // The loop below reads text runs, so the first piece has to be a text before its links
        // mean anything.
        QCOMPARE(result.pieces.first().kind, PieceKind::Text);
        QStringList found;
        // Runs without an address have an empty link and are skipped, leaving the links in reading
        // order.
        for (const TextRun& run : result.pieces.first().text.runs)
            if (!run.link.isEmpty())
                found << run.link;
        QCOMPARE(found, links);
    }

    // What the chain draws itself from the IRC formatter: the runs with
    // their colours and weights, never a code, and nothing at all for a
    // text of codes alone.
    void formattedRuns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("onOwnBubble");
        QTest::addColumn<QStringList>("runs");    // text of each run
        QTest::addColumn<QList<QRgb>>("colours"); // 0 for the view's colour
        QTest::addColumn<QRgb>("baseColour");

        // The expected red comes from the parser's own table, so the row checks that index 4 is
        // looked up and not which shade it is. After the reset code the run has no colour of its
        // own.
        QTest::newRow("red then plain") << "\x03"
                                           "04rojo\x0f normal"
                                        << false << QStringList { "rojo", " normal" }
                                        << QList<QRgb> { *IRCColorParser::rgbaForIndex(4), 0 } << QRgb(0xFF101010);
        QTest::newRow("on the own bubble") << "\x02negrita" << true << QStringList { "negrita" } << QList<QRgb> { 0 }
                                           << QRgb(0xFFFFFFFF);
        // The formatter must not read HTML: tag and entity come out letter for letter in a single
        // run.
        QTest::newRow("markup stays text") << "\x02<img src=x>&amp;" << false << QStringList { "<img src=x>&amp;" }
                                           << QList<QRgb> { 0 } << QRgb(0xFF101010);
        // One text piece is still produced, but it has no runs, so no code becomes visible.
        QTest::newRow("codes alone") << "\x02\x03"
                                        "04\x1f"
                                     << false << QStringList {} << QList<QRgb> {}
                                     << QRgb(0xFF101010);
    }
    void formattedRuns()
    {
        QFETCH(QString, text);
        QFETCH(bool, onOwnBubble);
        QFETCH(QStringList, runs);
        QFETCH(QList<QRgb>, colours);
        QFETCH(QRgb, baseColour);

        const ContentPlan result = plan(text, false, onOwnBubble);
        QCOMPARE(result.step, ContentStep::IrcText);
        QCOMPARE(result.pieces.size(), 1);
        // A reference into result, which is why the plan is held in a named variable for the rest
        // of the test.
        const TextView& view = result.pieces.first().text;
        QVERIFY(view.selectable);
        QCOMPARE(view.base.color, std::optional<QRgb>(baseColour));
        QCOMPARE(view.base.lineHeight, std::optional<qreal>(1.6));
        QStringList shown;
        QList<QRgb> shownColours;
        for (const TextRun& run : view.runs) {
            shown << run.text;
            // A run that sets no colour is recorded as 0, the value the table uses for it.
            shownColours << run.style.color.value_or(0);
        }
        QCOMPARE(shown, runs);
        QCOMPARE(shownColours, colours);
    }

    void boldRunIsHeavier()
    {
        // Copied out of the plan, which is a temporary and is gone at the end of the statement.
        // The string is split because "b" is a hex digit and would otherwise join the escape.
        const TextView view = plan("a\x02"
                                   "b")
                                  .pieces.first()
                                  .text;
        QCOMPARE(view.runs.size(), 2);
        // The plain run leaves its weight unset and so takes the base style; only the bold one
        // overrides it.
        QCOMPARE(view.runs[0].style.weight, std::nullopt);
        QCOMPARE(view.runs[1].style.weight, std::optional<int>(700));
        // A robot's message of codes alone is handled by the IRC step, yet its base style is still
        // the robot's: 16 pixels, weight 500 and wider letter spacing.
        const TextView robot = plan("\x02\x0f", true).pieces.first().text;
        QCOMPARE(robot.base.pixelSize, std::optional<qreal>(16));
        QCOMPARE(robot.base.weight, std::optional<int>(500));
        QCOMPARE(robot.base.letterSpacing, std::optional<qreal>(0.3));
    }

    // The text colour given in the inputs is the same for both themes, so the first two rows
    // differ just in the dark flag; the own bubble replaces the colour with white.
    void markdownTakesTheTheme_data()
    {
        QTest::addColumn<bool>("onOwnBubble");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QRgb>("colour");
        QTest::newRow("dark theme") << false << true << QRgb(0xFF101010);
        QTest::newRow("light theme") << false << false << QRgb(0xFF101010);
        QTest::newRow("own bubble") << true << true << QRgb(0xFFFFFFFF);
    }
    void markdownTakesTheTheme()
    {
        QFETCH(bool, onOwnBubble);
        QFETCH(bool, dark);
        QFETCH(QRgb, colour);
        ContentInputs in = inputs();
        // Only the flag changes, which shows that the piece takes it from the inputs and does not
        // work it out from the text colour.
        in.darkTheme = dark;
        const ContentPiece piece = plan("**x**", false, onOwnBubble, in).pieces.first();
        QCOMPARE(piece.dark, dark);
        QCOMPARE(piece.markdownStyle.color, std::optional<QRgb>(colour));
        QCOMPARE(piece.markdownStyle.pixelSize, std::optional<qreal>(15));
    }

    void boxesKeepTheirLook()
    {
        // On the own bubble, hence the white border below; the image further down is on someone
        // else's and gets a grey one. The leading 0x4D is the alpha, 77 of 255, about 30 percent.
        const ContentPlan video = plan("https://10.0.0.5:8443/a/video/b", false, true);
        const ContentPiece& box = video.pieces.first();
        QCOMPARE(box.label, QStringLiteral("🎥 Video - Toca para reproducir"));
        QCOMPARE(box.maxSize, QSize(400, 300));
        QCOMPARE(box.borderColor, QRgb(0x4DFFFFFF));
        const ContentPiece image = plan("https://10.0.0.5:8443/a/image/b").pieces.first();
        // The picture is decoded wider than the 300-pixel box it is shown in.
        QCOMPARE(image.decodeWidth, 1200);
        QCOMPARE(image.maxSize, QSize(300, 300));
        QCOMPARE(image.borderColor, QRgb(0x4D9E9E9E));
        const ContentPlan conference = plan("https://meet.example.org/s", false, true);
        QCOMPARE(conference.pieces[1].label, QStringLiteral("Abrir Videoconferencia"));
        // The link needs a lighter blue on the own bubble than on the other rows, as the next
        // check shows.
        QCOMPARE(conference.pieces[3].linkColor, QRgb(0xFF40C4FF));
        QCOMPARE(plan("https://meet.example.org/s").pieces[3].linkColor, QRgb(0xFF2196F3));
    }

    // Letter colours need all three conditions: the setting, a nick and the own bubble. Every row
    // after the first takes one of them away.
    void renderContextStartsEachBuild_data()
    {
        QTest::addColumn<bool>("setting");
        QTest::addColumn<QString>("nick");
        QTest::addColumn<bool>("onOwnBubble");
        QTest::addColumn<bool>("active");
        QTest::newRow("own bubble, setting on") << true << "ana" << true << true;
        QTest::newRow("setting off") << false << "ana" << true << false;
        QTest::newRow("no nick") << true << "" << true << false;
        QTest::newRow("someone else's row") << true << "ana" << false << false;
    }
    void renderContextStartsEachBuild()
    {
        QFETCH(bool, setting);
        QFETCH(QString, nick);
        QFETCH(bool, onOwnBubble);
        QFETCH(bool, active);
        ContentInputs in = inputs();
        in.nickLetterColors = setting;
        in.currentNick = nick;
        in.preferredEmojiSize = 32;
        // The context carries a cursor through the letter colours, so each build needs a new one
        // that starts at 0; otherwise the colours of a message would depend on what was drawn
        // before it.
        const RenderContext context = renderContextFor(in, onOwnBubble, std::nullopt);
        QCOMPARE(context.ownLetterColorsActive, active);
        QList<QRgb> palette;
        // When the colours are inactive the palette must be empty, not merely unused.
        if (active)
            for (const QColor& c : colorsPerLetter(nick))
                palette << c.rgba();
        QCOMPARE(context.ownLetterColors, palette);
        QCOMPARE(context.ownLetterColorCursor, 0);
        QCOMPARE(context.emojiSize(), 32.0);
        // A size passed for one build wins over the user's preferred 32.
        QCOMPARE(renderContextFor(in, onOwnBubble, 20.0).emojiSize(), 20.0);
    }

    // Data images are decoded at the size they are shown at, and a picture
    // that would not fit the allocation limit is refused unread.
    void dataImagesDecodeAtDisplaySize_data()
    {
        // Sizes follow a cover fit into 300 by 300: the shorter side is brought to 300 and
        // pictures are never enlarged. For 1000 by 500 the factor is 300 / 500 = 0.6, which gives
        // 600 by 300.
        QTest::addColumn<QString>("address");
        QTest::addColumn<QSize>("decoded"); // invalid for none
        QTest::newRow("wide picture, cover fit") << imageAddress("PNG", QSize(1000, 500)) << QSize(600, 300);
        QTest::newRow("small picture stays") << imageAddress("PNG", QSize(100, 50)) << QSize(100, 50);
        // The shorter side is 200, already below 300, so the height of 900 is left alone too.
        QTest::newRow("tall JPEG") << imageAddress("JPG", QSize(200, 900)) << QSize(200, 900);
        QTest::newRow("GIF") << gifAddress(QSize(600, 600)) << QSize(300, 300);
        QTest::newRow("huge declared size") << hugeDeclaredPng() << QSize();
        QTest::newRow("broken base64") << "data:image/png;base64,%%%" << QSize();
        QTest::newRow("no comma") << "data:image/png" << QSize();
        QTest::newRow("not a picture") << "data:image/png;base64,aG9sYQ==" << QSize();
        QTest::newRow("non-ASCII payload") << "data:image/png;base64,ñ" << QSize();
    }
    void dataImagesDecodeAtDisplaySize()
    {
        QFETCH(QString, address);
        QFETCH(QSize, decoded);
        const QImage image = decodeDataImage(address);
        // A null QImage reports a size of 0 by 0, while the table's QSize() is -1 by -1, so the
        // null case is mapped before comparing.
        QCOMPARE(image.isNull() ? QSize() : image.size(), decoded);
        // The quick check and the decoder must agree on each address, or the chain would promise a
        // picture that the box cannot draw.
        QCOMPARE(isDecodableDataImage(address), decoded.isValid());
    }

    // Hostile texts give plain text or a placeholder in bounded time.
    void hostileTextsStayCheap_data()
    {
        QTest::addColumn<QString>("text");
        // 65536 UTF-16 units. Repeat counts are divided by the length of the repeated piece, or a
        // little less, so that each row reaches about this size or more.
        const qsizetype size = 64 * 1024;
        QTest::newRow("blank lines") << QString(size, QLatin1Char('\n'));
        // The tail has a dash, a quote sign and a number, each without the blank that would make
        // it a marker. A pattern that skips blank lines is thus led to the end from every start
        // and fails there.
        QTest::newRow("blank lines before a marker") << QStringLiteral(" \n").repeated(size / 2) + QStringLiteral("-x>x1.x");
        QTest::newRow("indented blank lines") << QStringLiteral("  \n").repeated(size / 3);
        QTest::newRow("spaces and a tab") << QString(size, QLatin1Char(' ')) + QLatin1Char('\t');
        QTest::newRow("schemes without end") << QStringLiteral("http://").repeated(size / 7);
        QTest::newRow("dots after a scheme") << QStringLiteral("https://") + QStringLiteral("a.").repeated(size / 2);
        QTest::newRow("colour storm") << QStringLiteral("\x03"
                                                        "04,05x")
                                             .repeated(size / 5);
        QTest::newRow("bold storm") << QString(size, QChar(0x02));
        QTest::newRow("emoji codes") << QStringLiteral(":smile:").repeated(size / 7);
        // High surrogates with no low half, which is not valid UTF-16.
        QTest::newRow("lone surrogates") << QString(size, QChar(0xD800));
        QTest::newRow("bidi controls") << QString(size, QChar(0x202E));
        QTest::newRow("broken base64") << QStringLiteral("[Imagen] data:image/png;base64,") + QString(size, QLatin1Char('*'));
        QTest::newRow("data addresses") << QStringLiteral("data:image/").repeated(size / 11);
        QTest::newRow("conference rooms") << QStringLiteral("https://a#/video?room=").repeated(size / 22);
        QTest::newRow("backquotes") << QString(size, QLatin1Char('`'));
        QTest::newRow("asterisks") << QString(size, QLatin1Char('*'));
        QTest::newRow("delivery host") << QStringLiteral("https://10.0.0.5:8443/").repeated(size / 22);
    }
    void hostileTextsStayCheap()
    {
        QFETCH(QString, text);
        // Both senders are tried because a robot's text skips the code and Markdown steps and
        // takes other paths.
        for (const bool robot : { false, true }) {
            QElapsedTimer timer;
            timer.start();
            const ContentPlan result = plan(text, robot);
            // The limit is loose enough for a slow machine but not for quadratic work: 65536
            // squared is over four billion steps. On failure the message gives the milliseconds
            // taken.
            QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
            Q_UNUSED(result);
        }
    }

    // The conference button: a call in the room named by the link while
    // the profile is loaded and the call views are up, else the link in the
    // browser when the launcher takes it.
    void conferenceAction_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("profile");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QStringList>("call"); // room and nick; empty for none
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<bool>("views");

        // The room is percent-decoded before the call, so %20 arrives as a blank.
        QTest::newRow("room on the host") << "https://meet.example.org/sala%201" << true << false
                                          << QStringList { "sala 1", "ana" } << QStringList {} << true;
        QTest::newRow("room in a fragment") << "https://web.example.com/#/video?room=abc" << true << false
                                            << QStringList { "abc", "ana" } << QStringList {} << true;
        // The guest query stands before the fragment and must not hide the room. The escaped %26
        // is decoded only after the parameter has been cut out, so it does not end the name, and
        // %C3%B1 is the UTF-8 form of ñ.
        QTest::newRow("our own guest link") << "https://web.example.com/?guest=1#/video?room=sala%22%26%C3%B1" << true << false
                                            << QStringList { "sala\"&ñ", "ana" } << QStringList {} << true;
        QTest::newRow("no profile yet") << "https://meet.example.org/sala" << false << false << QStringList {}
                                        << QStringList { "https://meet.example.org/sala" } << true;
        // An empty room cannot be called, so the link goes to the browser even with a profile and
        // the call views present.
        QTest::newRow("no room") << "https://web.example.com/#/video?room=" << true << false << QStringList {}
                                 << QStringList { "https://web.example.com/#/video?room=" } << true;
        // The launcher's refusal is the end of it: no call is started in its place.
        QTest::newRow("launcher refuses") << "https://web.example.com/#/video?room=" << true << true << QStringList {}
                                          << QStringList {} << true;
        QTest::newRow("no call views") << "https://meet.example.org/sala" << true << false << QStringList {}
                                       << QStringList { "https://meet.example.org/sala" } << false;
    }
    void conferenceAction()
    {
        QFETCH(QString, url);
        QFETCH(bool, profile);
        QFETCH(bool, refused);
        QFETCH(QStringList, call);
        QFETCH(QStringList, opened);
        QFETCH(bool, views);

        RecordingUrlLauncher launcher;
        if (refused)
            launcher.refused << url;
        shell::Router router;
        // Optional, so that rows without call views leave the router with nothing registered on
        // it.
        std::optional<RecordingShell> calls;
        if (views) {
            calls.emplace(router);
            calls->recordCalls();
        }
        runConferenceAction(url, kHosts.conferenceHost,
                            profile ? std::optional<QString>(QStringLiteral("ana")) : std::nullopt, router, launcher);
        // One list of arguments per recorded call. Without a recorder there can be no calls, and
        // the list is empty.
        const QList<QStringList> started = calls ? calls->of(QStringLiteral("startLiveKitVideoCall")) : QList<QStringList> {};
        if (call.isEmpty()) {
            QVERIFY(started.isEmpty());
        } else {
            // The row gives room and nick; the three flags that complete the recorded call are
            // false in every case.
            const QStringList expected = call + QStringList { "false", "false", "false" };
            QCOMPARE(started, QList<QStringList> { expected });
        }
        QStringList shown;
        for (const QUrl& u : launcher.opened)
            shown << u.toString();
        QCOMPARE(shown, opened);
    }

    // Only web addresses with a host are handed to the browser.
    void launcherOpensOnlyWebAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://ejemplo.com/a?b=1" << true;
        // FTP is accepted next to HTTP, so the rule is about a known scheme with a host.
        QTest::newRow("ftp") << "ftp://ejemplo.com/f" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("no host") << "https://" << false;
        QTest::newRow("blank inside") << "https://ejem plo.com" << false;
        // No scheme is added here, although the chain does so for the preview of the same address.
        QTest::newRow("no scheme") << "ejemplo.com" << false;
        QTest::newRow("empty") << "" << false;
    }
    void launcherOpensOnlyWebAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, opened);
        RecordingUrlLauncher launcher;
        QCOMPARE(openAddressWith(launcher, address), opened);
        // Checks the launcher itself and not just the return value: a refused address must not
        // have reached it.
        QCOMPARE(launcher.opened.size(), opened ? 1 : 0);
    }

    // The screen hands the chain what it reads of its settings at the time
    // of the build, and routes the pieces' taps.
    void screenBuildsWithItsSettings()
    {
        ChatFixture f;
        // Nick, setting and theme are changed before the screen is asked, so the inputs below show
        // that it reads current values.
        f.scope->read(currentNicknameProvider).set(QStringLiteral("ana"));
        f.scope->read(notificationSettingsProvider).setNickLetterColors(true);
        const AppTheme light = AppTheme::themes().at(*AppTheme::indexOf(QStringLiteral("Claro")));
        f.scope->read(themeProvider).selectTheme(light);

        const ContentInputs in = f.screen().contentInputs();
        QVERIFY(in.nickLetterColors);
        QCOMPARE(in.currentNick, QStringLiteral("ana"));
        QCOMPARE(in.textPrimary, light.textPrimary());
        QVERIFY(!in.darkTheme);
        // Nothing in this test sets an emoji size, so this is the default.
        QCOMPARE(in.preferredEmojiSize, 40.0);
        QCOMPARE(f.screen().buildMessageContent(QStringLiteral("**x**"), false, false).pieces.first().markdownStyle.color,
                 std::optional<QRgb>(light.textPrimary()));

        // The screen is not given a launcher, so the recorder has to exist before the first tap.
        RecordingUrlLauncher launcher;
        f.screen().openMessageAddress(QStringLiteral("https://ejemplo.com/v.mp4"));
        f.screen().openMessageAddress(QStringLiteral("file:///etc/passwd"));
        // Two addresses were tapped and one arrived: the file address is stopped on this route as
        // well.
        QCOMPARE(launcher.opened, QList<QUrl> { QUrl(QStringLiteral("https://ejemplo.com/v.mp4")) });
        // The own profile is loaded with the nick: the link's room is called.
        RecordingShell calls(*f.scope);
        calls.recordCalls();
        // Uses the deployment's conference host and not kHosts, because the screen works with the
        // process's settings.
        f.screen().openConferenceLink(deployment().conferenceHost() + QStringLiteral("/sala"));
        QCOMPARE(calls.of(QStringLiteral("startLiveKitVideoCall")),
                 (QList<QStringList> { { "sala", "ana", "false", "false", "false" } }));
        // Still the single address from before, so the conference link became a call and was not
        // opened in the browser too.
        QCOMPARE(launcher.opened.size(), 1);
    }
};

WL_TEST_MAIN(TstContentChain)
#include "tst_content_chain.moc"
