// Typed ASCII emoticons: to shortcodes in shown messages, to emoji
// characters in the composer, and message text cut into ":name:" segments.
// Addresses, paths and odd characters come back as they were.

#include "services/emoji_service.h"
#include "test_main.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// Builds a string from code points, so that a character above U+FFFF can be written as one number.
// Such a character takes two UTF-16 units: ucs({ 0x1F600 }) has size 2, which matters wherever
// these tests count or cut by size.
QString ucs(std::initializer_list<char32_t> cps)
{
    QString s;
    for (char32_t cp : cps)
        s += QString::fromUcs4(&cp, 1);
    return s;
}

const QString kGrinning = ucs({ 0x1F600 }); // :smile:
const QString kFire = ucs({ 0x1F525 });
const QString kUnamused = ucs({ 0x1F612 });
// Made from a QChar because a plain C string literal would end at the zero and give an empty
// string.
const QString kNul = QString(QChar(0));
// Each half is lone only while the other does not follow it in the right order: kHigh directly
// before kLow is the valid pair for U+1F400. The random texts below can produce that.
const QString kHigh = QString(QChar(0xD83D)); // lone high surrogate
const QString kLow = QString(QChar(0xDC00));  // lone low surrogate

// The characters of `text` that are U+0000 or half of no pair, in order.
QString oddCharacters(const QString& text)
{
    // A whole pair is recognised first and both its units are skipped, so only unpaired halves and
    // U+0000 are collected. For D83D DC00 0000 the result is just 0000, while for DC00 D83D both
    // halves come out. The bound on i + 1 lets a high half at the very end count as lone.
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (c.unicode() == 0 || c.isSurrogate())
            out += c;
    }
    return out;
}

} // namespace

// Covers three conversions of EmojiService: normalizeAsciiEmoticons() writes shortcodes,
// convertAsciiEmoticonsLive() writes emoji characters, and parseEmojiCodes() cuts text into
// segments after turning emoticons and emoji characters into codes. Tables of short texts fix the
// single rules, and the long and random texts then check that these hold at 10,000 characters.
// Addresses must survive the first two conversions whole; segment cutting is not held to that.
class TestEmojiEmoticons : public QObject {
    Q_OBJECT

private slots:
    // The table's guards as the rule derives them, row by row in table order
    // ("-" marks the rows the XD pattern covers): ":/" and ":-/" take both.
    void tableAndGuards()
    {
        // One entry per table row: L asks for a boundary on the left of the emoticon, R for one on
        // the right, and an empty string for neither. The entries go by position, so inserting or
        // moving a row in the emoticon table means doing the same here.
        const QStringList guards {
            "-", "-", "-", "-", "-", "-", "-", "", "", "", "", "", "", "", "LR", "LR", "LR", "LR", "LR", "LR",
            "LR", "LR", "", "", "", "", "LR", "LR", "LR", "LR", "L", "L", "LR", "LR", "", "", "", "", "LR", "LR",
            "LR", "LR", "R", "R", "LR", "LR", "LR", "LR", "LR", "LR", "", "", "LR", "", "L", "L", "", "", "L", "L",
            "", "", "L", "L", "L", "LR", "LR", "", "", "", "L", "L", "L", "L", "LR", "", ""
        };
        const auto& rows = EmojiService::asciiEmoticonMap();
        // Must hold before the loop, which reads guards[i] for every table row.
        QCOMPARE(rows.size(), guards.size());
        // Indexed by emoticon length, so it has to be one larger than the longest emoticon, which
        // has four characters.
        int byLength[5] = {};
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const auto& [emoticon, code] = rows[i];
            ++byLength[emoticon.size()];
            // Every converted emoticon has an animated image.
            QVERIFY2(EmojiService::animatedEmojiMap().contains(code), qPrintable(code));
            // Both conditions count: a row that gives :rofl: but is not one of the XD keys is
            // still checked for its boundaries.
            const bool xd = code == QLatin1String(":rofl:") && EmojiService::_xdEmoticonKeys().contains(emoticon);
            QString got = xd ? QStringLiteral("-") : QString();
            if (!xd && EmojiService::_asciiEmoticonNeedsLeftBoundary(emoticon))
                got += QLatin1Char('L');
            if (!xd && EmojiService::_asciiEmoticonNeedsRightBoundary(emoticon))
                got += QLatin1Char('R');
            QVERIFY2(got == guards[i], qPrintable(emoticon + QStringLiteral(": ") + got));
        }
        // The three counts add up to 7 + 43 + 27 = 77, the number of guards, so no emoticon has
        // any other length.
        QCOMPARE(byLength[4], 7);
        QCOMPARE(byLength[3], 43);
        QCOMPARE(byLength[2], 27);
        QCOMPARE(EmojiService::_xdEmoticonKeys().size(), 7);
    }

    // Each row gives a typed text and the exact text expected after the conversion. Unchanged rows
    // matter as much as changed ones, because they show where an emoticon must not be seen inside
    // a word, a time, a shortcode, a path or an address.
    void normalize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The XD pattern.
        QTest::newRow("XD") << "XD"
                            << ":rofl:";
        QTest::newRow("xdd") << "xdd"
                             << ":rofl:";
        QTest::newRow("Xd") << "Xd"
                            << ":rofl:";
        QTest::newRow("XDXD") << "XDXD"
                              << "XDXD";
        QTest::newRow("exDirector") << "exDirector"
                                    << "exDirector";
        // A digit in front does not stop the XD pattern, whereas the letter in "exDirector" and
        // the doubled "XDXD" do.
        QTest::newRow("5XD") << "5XD"
                             << "5:rofl:";
        // Longest first.
        QTest::newRow(":)") << ":)"
                            << ":smile:";
        // Trying shorter emoticons first would take ":-)" here and leave a stray ")" behind.
        QTest::newRow(":-))") << ":-))"
                              << ":grin:";
        QTest::newRow(">:)") << ">:)"
                             << ":imp_smile:";
        QTest::newRow("</3") << "</3"
                             << ":broken_heart:";
        // The three characters are one emoticon. Taken as ":/" they would give :unamused: followed
        // by "(".
        QTest::newRow(":/(") << ":/("
                             << ":slightly_frowning:";
        // Guards.
        QTest::newRow("hola :p") << "hola :p"
                                 << "hola :stuck_out_tongue:";
        QTest::newRow("hola:p") << "hola:p"
                                << "hola:p";
        QTest::newRow(":pepe") << ":pepe"
                               << ":pepe";
        QTest::newRow(":dog:") << ":dog:"
                               << ":dog:";
        QTest::newRow("10:30") << "10:30"
                               << "10:30";
        QTest::newRow("<3") << "<3"
                            << ":red_heart:";
        QTest::newRow("<33") << "<33"
                             << "<33";
        QTest::newRow("D: no") << "D: no"
                               << ":anguished: no";
        QTest::newRow("IDE: ok") << "IDE: ok"
                                 << "IDE: ok";
        QTest::newRow("shortcode left alone") << ":x: :fire:"
                                              << ":x: :fire:";
        // Paths and addresses without a scheme keep ":/" and ":-/".
        QTest::newRow("hola :/") << "hola :/"
                                 << "hola :unamused:";
        QTest::newRow(":-/ vale") << "meh :-/ vale"
                                  << "meh :unamused: vale";
        QTest::newRow("windows path") << "en C:/Users/ana"
                                      << "en C:/Users/ana";
        QTest::newRow("share address") << "abre smb://srv/docs"
                                       << "abre smb://srv/docs";
        // The blank before the colon satisfies the left guard, so here only the right guard,
        // stopped by the "h", keeps the path whole.
        QTest::newRow("root path") << "mira :/home"
                                   << "mira :/home";
        QTest::newRow("drive with dash") << "C:-/x"
                                         << "C:-/x";
        // Addresses.
        QTest::newRow("address path") << "https://example.org/a:)b:p?q=XD"
                                      << "https://example.org/a:)b:p?q=XD";
        // The same emoticon twice: the first belongs to the address and stays, the second follows
        // the blank that ends the address and is converted.
        QTest::newRow("www then blank") << "www.example.org/:) :)"
                                        << "www.example.org/:) :smile:";
        QTest::newRow("two addresses") << "http://a.test/:) :p ftp://b.test/XD"
                                       << "http://a.test/:) :stuck_out_tongue: ftp://b.test/XD";
        QTest::newRow("scheme in capitals") << "HTTPS://A.TEST/:D"
                                            << "HTTPS://A.TEST/:D";
        QTest::newRow("no-break space ends it") << QStringLiteral("www.a.test\u00a0:)") << QStringLiteral("www.a.test\u00a0:smile:");
        // Eleven addresses bring the numbering to 10, so one and two digits occur together and
        // number 1 must not be mixed up with 10. The last ":)" shows that conversion still works
        // after them.
        QTest::newRow("eleven addresses")
            << "http://0/:) http://1/:) http://2/:) http://3/:) http://4/:) http://5/:) http://6/:) http://7/:) "
               "http://8/:) http://9/:) http://10/:) :)"
            << "http://0/:) http://1/:) http://2/:) http://3/:) http://4/:) http://5/:) http://6/:) http://7/:) "
               "http://8/:) http://9/:) http://10/:) :smile:";
        QTest::newRow("empty") << ""
                               << "";
        // Odd characters stay where they were; a text that looks like a
        // placeholder is not taken for one.
        QTest::newRow("U+0000 beside") << kNul + ":p" + kNul << kNul + ":stuck_out_tongue:" + kNul;
        // The text already holds U+0000, "url0", U+0000 in front of a real address. It must come
        // back as typed, and the address must appear once, in its own place.
        QTest::newRow("placeholder look-alike")
            << kNul + "url0" + kNul + " :) http://a.test/:p" << kNul + "url0" + kNul + " :smile: http://a.test/:p";
        // The ":p" directly after the lone low half is converted, so such a character counts as a
        // boundary, unlike the letter in "hola:p".
        QTest::newRow("lone surrogates") << kHigh + " :) " + kLow + ":p" << kHigh + " :smile: " + kLow + ":stuck_out_tongue:";
        // The lone half does not end the address: the ":p" behind it stays, and only the ":)"
        // after the blank changes.
        QTest::newRow("lone surrogate in an address") << "http://a.test/" + kHigh + ":p :)"
                                                      << "http://a.test/" + kHigh + ":p :smile:";
        QTest::newRow("pair kept") << ucs({ 0x1F600 }) + ":)" << ucs({ 0x1F600 }) + ":smile:";
    }

    void normalize()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(EmojiService::normalizeAsciiEmoticons(text), expected);
    }

    // What the composer's field shows after an edit.
    void convertLive_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("command") << "/me :)"
                                 << "/me :)";
        QTest::newRow("hola :)") << "hola :)"
                                 << "hola " + kGrinning;
        // A shortcode by itself is left as typed. The next row shows that an emoticon in the same
        // text makes the known shortcode turn into its character as well.
        QTest::newRow("shortcode alone") << ":fire:"
                                         << ":fire:";
        QTest::newRow("shortcode with emoticon") << ":fire: :)" << kFire + " " + kGrinning;
        QTest::newRow("unknown shortcode kept") << ":nadie: :)"
                                                << ":nadie: " + kGrinning;
        QTest::newRow("hola :/") << "hola :/"
                                 << "hola " + kUnamused;
        QTest::newRow("windows path") << "C:/Users"
                                      << "C:/Users";
        QTest::newRow("share address") << "smb://srv"
                                       << "smb://srv";
        // The :fire: inside the address stays too, although the emoticon at the end sets off the
        // conversion of shortcodes elsewhere.
        QTest::newRow("address kept") << "https://a.test/:fire:/:) :)"
                                      << "https://a.test/:fire:/:) " + kGrinning;
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("U+0000") << "a" + kNul + " :)"
                                << "a" + kNul + " " + kGrinning;
        QTest::newRow("lone surrogate") << kLow + ":)" << kLow + kGrinning;
    }

    void convertLive()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(EmojiService::convertAsciiEmoticonsLive(text), expected);
    }

    // Text between the codes is kept with its blanks, and no empty segments appear: adjacent codes
    // give exactly two entries and an empty text gives none.
    void segments_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("between") << "a :smile: b" << QStringList { "a ", ":smile:", " b" };
        QTest::newRow("adjacent") << ":smile::fire:" << QStringList { ":smile:", ":fire:" };
        QTest::newRow("empty") << "" << QStringList {};
        QTest::newRow("emoticon") << "hola :)" << QStringList { "hola ", ":smile:" };
        // The expected code is looked up from the character, so the row does not depend on which
        // name the service prefers. The lookup has to succeed, because its result is dereferenced
        // while the table is being built.
        QTest::newRow("emoji character") << kFire + "!" << QStringList { *EmojiService::getEmojiCodeForUnicode(kFire), "!" };
        // Two colons with nothing between them are no code, so the first stays with the text and
        // the second opens ":b:".
        QTest::newRow("double colon") << "a::b:" << QStringList { "a:", ":b:" };
        // Cutting goes by the colons alone: ": 10 y:" becomes a segment of its own although it
        // names no emoji.
        QTest::newRow("blanks inside") << "son las: 10 y: 30" << QStringList { "son las", ": 10 y:", " 30" };
        QTest::newRow("no code") << "hola" << QStringList { "hola" };
        QTest::newRow("odd characters") << kNul + ":fire:" + kHigh << QStringList { kNul, ":fire:", kHigh };
    }

    void segments()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(EmojiService::parseEmojiCodes(text), expected);
    }

    void longTexts()
    {
        const QString plain = QString(10000, QLatin1Char('a'));
        QCOMPARE(EmojiService::normalizeAsciiEmoticons(plain), plain);
        QCOMPARE(EmojiService::convertAsciiEmoticonsLive(plain), plain);
        QCOMPARE(EmojiService::parseEmojiCodes(plain), QStringList { plain });

        // 5000 emoticons of two characters with nothing between them, so each one must be
        // converted right beside its neighbours.
        const QString smiles = QStringLiteral(":)").repeated(5000);
        QCOMPARE(EmojiService::normalizeAsciiEmoticons(smiles), QStringLiteral(":smile:").repeated(5000));
        QCOMPARE(EmojiService::convertAsciiEmoticonsLive(smiles), kGrinning.repeated(5000));
        QCOMPARE(EmojiService::parseEmojiCodes(smiles).size(), 5000);

        // The prefix has 14 characters and 4993 emoticons add 9986, which makes 10,000. With no
        // blank anywhere the whole text is one address and must come back unchanged.
        const QString address = QStringLiteral("http://a.test/") + QStringLiteral(":)").repeated(4993);
        QCOMPARE(address.size(), 10000);
        QCOMPARE(EmojiService::normalizeAsciiEmoticons(address), address);
        QCOMPARE(EmojiService::convertAsciiEmoticonsLive(address), address);
    }

    // Texts of 10,000 characters mixing emoticon pieces, addresses, U+0000
    // and lone surrogates: the odd characters come back in order, and every
    // address comes back whole from both conversions.
    void mixedTextsKeepOddCharactersAndAddresses()
    {
        // The pieces are fragments, so emoticons, addresses and surrogate pairs form by chance
        // where they meet. U+0000, "url" and "0" are among them so that placeholder look-alikes
        // can form as well.
        const QStringList pieces { "a", ":", ")", "p", "D", "x", "/", " ", "<3", "http://h.test/", "www.", kNul,
                                   kHigh, kLow, ucs({ 0x1F525 }), "url", "0", "\u0001" };
        // The fixed seed yields the same texts on each run, so a failure can be repeated.
        QRandomGenerator random(25);
        qsizetype addressesSeen = 0;
        for (int round = 0; round < 20; ++round) {
            QString text;
            while (text.size() < 10000)
                text += pieces[random.bounded(int(pieces.size()))];
            // The last piece may overshoot the length, so the text is cut to exactly 10,000 units.
            // The cut can split a pair or an address, which is welcome input here.
            text.truncate(10000);

            // The addresses as a blank ends them; the pattern is run over a
            // copy without surrogates, which it cannot read.
            QString readable = text;
            for (QChar& c : readable)
                if (c.isSurrogate())
                    c = QLatin1Char('_');
            QStringList addresses;
            auto it = EmojiService::_urlRegex().globalMatch(readable);
            while (it.hasNext()) {
                const auto m = it.next();
                // Taken from the original and not from the copy, so the expected address still
                // holds its surrogates.
                addresses << text.mid(m.capturedStart(), m.capturedLength());
            }
            addressesSeen += addresses.size();

            // Message segments are cut after the renderer took the addresses
            // out, so only their odd characters are checked.
            QCOMPARE(oddCharacters(EmojiService::parseEmojiCodes(text).join(QString())), oddCharacters(text));
            for (const QString& out : { EmojiService::normalizeAsciiEmoticons(text), EmojiService::convertAsciiEmoticonsLive(text) }) {
                // Emoji characters put in by the live conversion are whole pairs and are skipped
                // here. A high half, ":)" and a low half become high, D83D DE00, low, and the two
                // lone halves are still found in order.
                QCOMPARE(oddCharacters(out), oddCharacters(text));
                // The search resumes behind the previous hit, so the addresses must appear in
                // their original order, and one that occurs twice must be found twice.
                qsizetype from = 0;
                for (const QString& a : addresses) {
                    const qsizetype at = out.indexOf(a, from);
                    QVERIFY2(at >= 0, "an address was changed");
                    from = at + a.size();
                }
            }
        }
        // Without this the address checks could pass by never running, for instance if a change to
        // the pieces or the pattern meant that no address was found.
        QVERIFY(addressesSeen > 0);
    }
};

WL_TEST_GUILESS_MAIN(TestEmojiEmoticons)
#include "tst_emoji_emoticons.moc"
