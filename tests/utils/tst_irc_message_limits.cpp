/*
 * Checks how chat text is fitted into IRC lines of limited byte length and read back. The helpers
 * under test build on each other's rules: a budget is what the command, target and reply marker
 * leave free, text is cut to that budget between characters, and line breaks travel as U+E000 so
 * that one message can stay on one line. The tests for whole lines then check these rules
 * together, by taking the command heads and markers off again and comparing the joined payloads
 * with the input. Sizes are in UTF-8 bytes, not in QChar units, so most rows sit right at a limit
 * or one byte past it.
 */
#include "services/irc/irc_line_parser.h"
#include "test_main.h"
#include "utils/irc_message_limits.h"

#include <QTest>

namespace {

const QString kEmoji = QString::fromUtf8("😀"); // 4 bytes, a surrogate pair
const QString kEnye = QString::fromUtf8("ñ");  // 2 bytes
const QString kCheck = QString::fromUtf8("✓"); // 3 bytes
// A private-use character that takes the place of a line break, since a real CR or LF would end
// the IRC line. It costs 3 bytes in UTF-8.
const QChar kWireBreak(0xE000);

// QString::size counts UTF-16 units and would be too low: the emoji is 2 units but 4 bytes.
qsizetype bytes(const QString& s)
{
    return s.toUtf8().size();
}

// Every piece must be valid UTF-8 that decodes back to itself.
bool isWholeUtf8(const QString& piece)
{
    // Half a surrogate pair cannot be encoded, so it comes back as something else and the
    // comparison fails. U+FFFD is looked for separately because it survives the round trip, though
    // it is the mark of damage done earlier.
    const QByteArray b = piece.toUtf8();
    return !piece.contains(QChar::ReplacementCharacter) && QString::fromUtf8(b) == piece;
}

} // namespace

class TestIrcMessageLimits : public QObject {
    Q_OBJECT

private slots:
    void budgets_data();
    void budgets();
    void chunking_data();
    void chunking();
    void chunkingKeepsCharactersWhole();
    void multiline_data();
    void multiline();
    void escapeTagValue_data();
    void escapeTagValue();
    void privmsgLines_data();
    void privmsgLines();
    void replyMarker_data();
    void replyMarker();
    void noticeLines_data();
    void noticeLines();
    void textBudgetHasAFloor_data();
    void textBudgetHasAFloor();
    void replySuffix_data();
    void replySuffix();
};

void TestIrcMessageLimits::budgets_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("privmsg");
    QTest::addColumn<int>("notice");

    // The count starts from 510 bytes, the 512 of an IRC line less CR LF. "PRIVMSG #abcd :" takes
    // 8 + 5 + 2 = 15 and leaves 495; NOTICE is one letter shorter and leaves 496.
    QTest::newRow("five-character channel") << "#abcd"
                                            << "" << 495 << 496;
    QTest::newRow("target trimmed") << "  #abcd "
                                    << "" << 495 << 496;
    // The suffix is 12 bytes long, and 495 - 12 = 483. The notice budget takes no suffix and stays
    // at 496.
    QTest::newRow("reply suffix") << "#abcd"
                                  << " [reply:abc]" << 483 << 496;
    // A tag is charged like a suffix: its 21 bytes bring 495 down to 474. The blank that separates
    // it from the command is not part of the string passed in.
    QTest::newRow("tag marker") << "#abcd"
                                << "@+draft/reply-msgid=x" << 474 << 496;
    // The target is measured in bytes: # is 1, ñ is 2 and the emoji is 4, so the head is 8 + 7 + 2
    // = 17.
    QTest::newRow("multi-byte target") << QStringLiteral("#") + kEnye + kEmoji << "" << 510 - 17 << 510 - 16;
    QTest::newRow("empty target") << ""
                                  << "" << 500 << 501;
    // Here the head alone is 610 bytes, and the negative remainder is raised to 0.
    QTest::newRow("never below zero") << QString(600, u'x') << "" << 0 << 0;
    QTest::newRow("suffix eats the rest") << "#abcd" << QString(600, u'x') << 0 << 496;
}

void TestIrcMessageLimits::budgets()
{
    QFETCH(QString, target);
    QFETCH(QString, suffix);
    QFETCH(int, privmsg);
    QFETCH(int, notice);

    QCOMPARE(ircPrivmsgMaxPayloadBytes(target, suffix), privmsg);
    QCOMPARE(ircNoticeMaxPayloadBytes(target), notice);
    // Leaving the suffix out must give the same result as passing an empty one.
    if (suffix.isEmpty())
        QCOMPARE(ircPrivmsgMaxPayloadBytes(target), privmsg);
}

void TestIrcMessageLimits::chunking_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("max");
    QTest::addColumn<QStringList>("pieces");

    QTest::newRow("fits exactly") << QString(495, u'a') << 495 << QStringList { QString(495, u'a') };
    QTest::newRow("one byte over") << QString(495, u'a') + u'b' << 495 << QStringList { QString(495, u'a'), "b" };
    // 493 + 4 is over 495, so the first piece ends two bytes short and the emoji opens the second
    // with all its bytes.
    QTest::newRow("emoji straddling moves whole")
        << QString(493, u'a') + kEmoji + u'z' << 495 << QStringList { QString(493, u'a'), kEmoji + u'z' };
    QTest::newRow("three-byte character at the edge")
        << QString(494, u'a') + kCheck << 495 << QStringList { QString(494, u'a'), kCheck };
    QTest::newRow("two-byte characters")
        << kEnye + kEnye + kEnye << 3 << QStringList { kEnye, kEnye, kEnye };
    QTest::newRow("several pieces") << QString(10, u'x') << 4 << QStringList { "xxxx", "xxxx", "xx" };
    // With a budget of zero or less no cut could be made, so the text comes back as one piece
    // instead of being lost or looping forever.
    QTest::newRow("zero budget keeps the text") << QString(10, u'x') << 0 << QStringList { QString(10, u'x') };
    QTest::newRow("negative budget keeps the text") << "abc" << -5 << QStringList { "abc" };
    // Empty text gives one empty piece, not an empty list.
    QTest::newRow("empty text") << "" << 10 << QStringList { "" };
    // A piece may exceed the budget only when a single character does: each 4-byte emoji stands
    // alone against a budget of 2.
    QTest::newRow("character longer than the budget stays whole")
        << kEmoji + kEmoji + u'a' << 2 << QStringList { kEmoji, kEmoji, "a" };
    // "ab" plus the mark would be 2 + 3 = 5 bytes, over 4, so the mark moves on and fills the
    // second piece together with c.
    QTest::newRow("line break marks count three bytes")
        << QStringLiteral("ab") + kWireBreak + QStringLiteral("cd") << 4 << QStringList { "ab", QString(kWireBreak) + u'c', "d" };
}

void TestIrcMessageLimits::chunking()
{
    QFETCH(QString, text);
    QFETCH(int, max);
    QFETCH(QStringList, pieces);

    const QStringList got = chunkUtf8ByBytes(text, max);
    QCOMPARE(got, pieces);
    QCOMPARE(got.join(QString()), text);
}

void TestIrcMessageLimits::chunkingKeepsCharactersWhole()
{
    // A mix of 1-, 2-, 3- and 4-byte characters against every small budget:
    // each piece is whole UTF-8 within budget, and together they are the text.
    QString text;
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("a") + kEnye + kCheck + kEmoji + (i % 3 ? QString() : QString(kWireBreak));
    // Starts at 4 because the emoji needs 4 bytes; with a smaller budget its piece would rightly
    // be too long and the size check would fail.
    for (int max = 4; max <= 64; ++max) {
        const QStringList pieces = chunkUtf8ByBytes(text, max);
        QCOMPARE(pieces.join(QString()), text);
        for (const QString& piece : pieces) {
            QVERIFY2(bytes(piece) <= max, qPrintable(QStringLiteral("budget %1").arg(max)));
            QVERIFY(!piece.isEmpty());
            QVERIFY(isWholeUtf8(piece));
        }
        // As few pieces as the budget allows: no piece could have taken the
        // next character too.
        for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
            // Tries the first character of the next piece on the end of this one. An emoji is two
            // QChars, so both must be taken, or half a pair would be measured. Reading at(0)
            // relies on the check above that no piece is empty.
            const QString next = pieces.at(i + 1);
            const qsizetype firstLen = next.at(0).isHighSurrogate() ? 2 : 1;
            QVERIFY(bytes(pieces.at(i) + next.left(firstLen)) > max);
        }
    }
}

void TestIrcMessageLimits::multiline_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("wire");
    QTest::addColumn<QString>("decoded");

    QTest::newRow("LF") << "a\nb" << QStringLiteral("a") + kWireBreak + u'b' << "a\nb";
    // CR LF has to be matched as a pair before a lone CR is, or it would turn into two breaks.
    // Decoding gives LF whichever form came in, so the decoded column can differ from the text.
    QTest::newRow("CR LF") << "a\r\nb" << QStringLiteral("a") + kWireBreak + u'b' << "a\nb";
    QTest::newRow("lone CR is a break too") << "a\rb" << QStringLiteral("a") + kWireBreak + u'b' << "a\nb";
    QTest::newRow("blank lines kept") << "a\r\n\r\nb\n"
                                      << QStringLiteral("a") + QString(2, kWireBreak) + u'b' + kWireBreak << "a\n\nb\n";
    // Only CR followed by LF is a pair; in the opposite order each one counts.
    QTest::newRow("LF CR is two breaks") << "a\n\rb" << QStringLiteral("a") + QString(2, kWireBreak) + u'b' << "a\n\nb";
    QTest::newRow("no breaks") << QStringLiteral("hola ") + kEmoji << QStringLiteral("hola ") + kEmoji << QStringLiteral("hola ") + kEmoji;
}

void TestIrcMessageLimits::multiline()
{
    QFETCH(QString, text);
    QFETCH(QString, wire);
    QFETCH(QString, decoded);

    const QString encoded = encodeMultilineForWire(text);
    QCOMPARE(encoded, wire);
    QVERIFY(!encoded.contains(u'\r') && !encoded.contains(u'\n'));
    QCOMPARE(decodeMultilineFromWire(encoded), decoded);
}

void TestIrcMessageLimits::escapeTagValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("escaped");

    QTest::newRow("plain") << "abc123"
                           << "abc123";
    // Backslash doubles, semicolon becomes \: and blank becomes \s, while CR and LF become \r and
    // \n. The raw string shows the backslashes as they go on the wire.
    QTest::newRow("all specials") << "a\\b;c d\re\nf"
                                  << R"(a\\b\:c\sd\re\nf)";
    // The backslash itself must be escaped, or this text would be read back as a blank.
    QTest::newRow("backslash before s stays literal") << R"(\s)"
                                                      << R"(\\s)";
    QTest::newRow("non-ASCII") << QString::fromUtf8("ñ ") + kEmoji << QString::fromUtf8("ñ\\s") + kEmoji;
}

void TestIrcMessageLimits::escapeTagValue()
{
    QFETCH(QString, value);
    QFETCH(QString, escaped);

    // The leading :: is needed because the test slot of the same name hides the free function
    // inside this class.
    QCOMPARE(::escapeTagValue(value), escaped);
    // The parser's unescaping gives the value back, less its line breaks.
    QString noBreaks = value;
    // For the row with all specials, the expected text therefore comes back as a\b;c def, with d,
    // e and f now side by side.
    noBreaks.remove(u'\r').remove(u'\n');
    QCOMPARE(unescapeTagValue(escaped), noBreaks);
}

void TestIrcMessageLimits::privmsgLines_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    const QString head = QStringLiteral("PRIVMSG #abcd :");
    QTest::newRow("exactly the budget is one line") << "#abcd" << QString(495, u'a') << QStringList { head + QString(495, u'a') };
    QTest::newRow("one byte more is two lines")
        << "#abcd" << QString(495, u'a') + u'b' << QStringList { head + QString(495, u'a'), head + u'b' };
    // 494 + 4 bytes go over 495, so the first line is sent one byte short.
    QTest::newRow("emoji at the edge moves to the next line")
        << "#abcd" << QString(494, u'a') + kEmoji << QStringList { head + QString(494, u'a'), head + kEmoji };
    QTest::newRow("line break travels as U+E000")
        << "#abcd"
        << "a\nb" << QStringList { head + u'a' + kWireBreak + u'b' };
    QTest::newRow("CR LF travels the same") << "#abcd"
                                            << "a\r\nb" << QStringList { head + u'a' + kWireBreak + u'b' };
    // Text made up only of breaks and blanks yields no line at all, and breaks already given as
    // U+E000 count the same, as a later row shows.
    QTest::newRow("only breaks and blanks send nothing") << "#abcd"
                                                         << " \n \r\n  " << QStringList();
    QTest::newRow("empty text sends nothing") << "#abcd"
                                              << "" << QStringList();
    QTest::newRow("only wire breaks send nothing") << "#abcd" << QString(3, kWireBreak) + u' ' << QStringList();
    // Blanks matter only in deciding whether there is something to send; the text that is sent is
    // not trimmed.
    QTest::newRow("blanks around text are kept") << "#abcd"
                                                 << " hi " << QStringList { head + QStringLiteral(" hi ") };
    QTest::newRow("private target as given") << "Bob"
                                             << "hola" << QStringList { "PRIVMSG Bob :hola" };
}

void TestIrcMessageLimits::privmsgLines()
{
    QFETCH(QString, target);
    QFETCH(QString, text);
    QFETCH(QStringList, lines);

    const QStringList got = privmsgWireLines(target, text);
    QCOMPARE(got, lines);
    for (const QString& line : got) {
        QVERIFY(bytes(line) <= kIrcLineMaxBytes);
        QVERIFY(isWholeUtf8(line));
    }
}

void TestIrcMessageLimits::replyMarker_data()
{
    QTest::addColumn<bool>("useTag");
    QTest::addColumn<QString>("id");

    // This id holds a blank and a semicolon, which would end the tag early if left as they are;
    // escaped it reads abc\s1\:2.
    QTest::newRow("tag") << true << "abc 1;2";
    QTest::newRow("suffix") << false << "abc123";
}

void TestIrcMessageLimits::replyMarker()
{
    QFETCH(bool, useTag);
    QFETCH(QString, id);

    // About 1300 bytes with multi-byte characters: three lines or more.
    QString text;
    for (int i = 0; i < 100; ++i)
        text += QStringLiteral("palabra ") + kEnye + kEmoji;

    const QStringList lines = privmsgWireLines(u"#abcd", text, id, useTag);
    // Two lines hold at most 2 × 495 = 990 bytes of this text, so a third is needed. That gives
    // the loop a first, a middle and a last line to look at.
    QVERIFY(lines.size() >= 3);

    const QString tagPrefix = QStringLiteral("@+draft/reply-msgid=") + ::escapeTagValue(id) + u' ';
    const QString suffix = QStringLiteral(" [reply:") + id + u']';
    QString carried;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        // The two markers differ in where they go: the tag opens each line, while the suffix
        // closes only the first.
        QCOMPARE(line.startsWith(tagPrefix), useTag);
        QCOMPARE(line.endsWith(suffix), !useTag && i == 0);
        QVERIFY(isWholeUtf8(line));
        // The tag comes off before the command is checked, and its line length is not tested here,
        // since IRCv3 gives tags room of their own beside the 512 bytes.
        if (useTag)
            line = line.mid(tagPrefix.size());
        else
            QVERIFY(bytes(line) <= kIrcLineMaxBytes); // the suffix counts too
        QVERIFY(line.startsWith(u"PRIVMSG #abcd :"));
        // The suffix must come off before the payload is collected, or it would end up in the
        // middle of the rebuilt text.
        if (!useTag && i == 0)
            line.chop(suffix.size());
        // 15 is the length of "PRIVMSG #abcd :", and what follows is the payload.
        carried += line.mid(15);
    }
    QCOMPARE(carried, text);

    // The tag goes into the first line's budget.
    const QString firstPayload = (useTag ? lines.at(0).mid(tagPrefix.size()) : lines.at(0)).mid(15);
    const int budget = ircPrivmsgMaxPayloadBytes(u"#abcd", useTag ? QStringView(tagPrefix).chopped(1) : QStringView(suffix));
    QVERIFY(bytes(useTag ? firstPayload : firstPayload.chopped(suffix.size())) <= budget);

    // No reply id: neither marker.
    for (const QString& line : privmsgWireLines(u"#abcd", text, QString(), useTag))
        QVERIFY(line.startsWith(u"PRIVMSG #abcd :") && !line.endsWith(suffix));
}

void TestIrcMessageLimits::noticeLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    const QString head = QStringLiteral("NOTICE #abcd :");
    QTest::newRow("one line") << "a\nb" << QStringList { head + u'a' + kWireBreak + u'b' };
    // The head "NOTICE #abcd :" is 14 bytes, so 496 fit and the 497th opens a second line.
    QTest::newRow("exactly the budget") << QString(496, u'n') << QStringList { head + QString(496, u'n') };
    QTest::newRow("one byte over") << QString(497, u'n') << QStringList { head + QString(496, u'n'), head + u'n' };
    QTest::newRow("blank sends nothing") << "\r\n  \n"
                                         << QStringList();
}

void TestIrcMessageLimits::noticeLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);

    const QStringList got = noticeWireLines(u"#abcd", text);
    QCOMPARE(got, lines);
    for (const QString& line : got)
        QVERIFY(bytes(line) <= kIrcLineMaxBytes);
}

// However long the sender's relayed prefix is said to be, a line still
// carries kMinLineTextBytes of text: a 230-byte text is never 230 lines.
void TestIrcMessageLimits::textBudgetHasAFloor_data()
{
    QTest::addColumn<int>("reserve");
    QTest::addColumn<int>("privmsgLines");
    QTest::addColumn<int>("noticeLines");
    QTest::newRow("no reserve") << 0 << 1 << 1;
    // 495 - 395 leaves 100 bytes, so 230 go out as 100, 100 and 30. A notice has 101 and also
    // needs three lines.
    QTest::newRow("budget just at the floor") << 395 << 3 << 3;
    // Plain subtraction would leave 15 bytes a line and make 16 lines; three lines show that the
    // floor took over.
    QTest::newRow("budget below the floor") << 480 << 3 << 3;
    QTest::newRow("reserve beyond the line") << 5000 << 3 << 3;
}

void TestIrcMessageLimits::textBudgetHasAFloor()
{
    QFETCH(int, reserve);
    QFETCH(int, privmsgLines);
    QFETCH(int, noticeLines);
    const QString text = QString(230, u'x');
    const QStringList privmsgs = privmsgWireLines(u"#abcd", text, QString(), false, reserve);
    const QStringList notices = noticeWireLines(u"#abcd", text, reserve);
    QCOMPARE(privmsgs.size(), privmsgLines);
    QCOMPARE(notices.size(), noticeLines);
    // The payload is made of x alone, so taking the heads out of the joined lines cannot remove
    // any of the text.
    QCOMPARE(privmsgs.join(QString()).remove(QStringLiteral("PRIVMSG #abcd :")), text);
    QCOMPARE(notices.join(QString()).remove(QStringLiteral("NOTICE #abcd :")), text);
    // The last line carries whatever is left over and may be shorter than the floor, so it is not
    // measured. The first colon ends the head, as #abcd has none.
    for (const QStringList& lines : { privmsgs, notices })
        for (qsizetype i = 0; i + 1 < lines.size(); ++i)
            QVERIFY(bytes(lines[i].mid(lines[i].indexOf(u':') + 1)) >= kMinLineTextBytes);
}

void TestIrcMessageLimits::replySuffix_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stripped");
    QTest::addColumn<QString>("id");

    QTest::newRow("marker") << "hola [reply:abc123]"
                            << "hola"
                            << "abc123";
    QTest::newRow("blanks around") << "  hola   [reply:x]  "
                                   << "hola"
                                   << "x";
    // The marker is recognised even when it touches the word before it.
    QTest::newRow("no blank before") << "hola[reply:x]"
                                     << "hola"
                                     << "x";
    QTest::newRow("marker alone") << "[reply:x]"
                                  << ""
                                  << "x";
    QTest::newRow("no marker") << "hola"
                               << "hola"
                               << "<none>";
    // An empty id is no marker, so the text keeps its brackets.
    QTest::newRow("empty id") << "hola [reply:]"
                              << "hola [reply:]"
                              << "<none>";
    QTest::newRow("not at the end") << "a [reply:x] b"
                                    << "a [reply:x] b"
                                    << "<none>";
    // An id may not contain a closing bracket. Here it would be x]y, so nothing is taken off.
    QTest::newRow("bracket inside the id") << "a [reply:x]y]"
                                           << "a [reply:x]y]"
                                           << "<none>";
    // The leftmost opening that fits wins, and an opening bracket is allowed in an id, so the id
    // is [reply:x and not x.
    QTest::newRow("first of two openings") << "a [reply:[reply:x]"
                                           << "a"
                                           << "[reply:x";
    // Starting from the first opening, the id would contain a closing bracket, so the match moves
    // on to the last marker.
    QTest::newRow("earlier marker untouched") << "[reply:a] b [reply:c]"
                                              << "[reply:a] b"
                                              << "c";
}

void TestIrcMessageLimits::replySuffix()
{
    QFETCH(QString, text);
    QFETCH(QString, stripped);
    QFETCH(QString, id);

    const ReplySuffix r = takeReplySuffix(text);
    QCOMPARE(r.text, stripped);
    // QCOMPARE treats a null and an empty QString as equal, so a null id is turned into a visible
    // word first. An empty id that is not null would then fail the rows that expect none.
    QCOMPARE(r.replyId.isNull() ? QStringLiteral("<none>") : r.replyId, id);
}

WL_TEST_GUILESS_MAIN(TestIrcMessageLimits)
#include "tst_irc_message_limits.moc"
