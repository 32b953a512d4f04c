/*
 * Checks the emoji lookups of EmojiService against fixed expected answers: short codes such as
 * :smile: to characters and image addresses, characters back to codes, and whole texts with emoji
 * rewritten as codes. Before the tests, initTestCase installs the hosts and the owner name that
 * the expected addresses are built from. Functions ending in _data fill the rows for the test of
 * the same name, and Qt Test runs that test once per row. Several rows pin down that lookups in
 * the two directions are not mirror images, so a table change can break one direction and leave
 * the other intact.
 */
#include "services/emoji_service.h"
#include "test_main.h"
#include "utils/graphemes.h"

#include "config/deployment_settings.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// These hosts go into the settings in initTestCase and into the expected addresses, so both sides
// of a comparison use the same constants.
const QString kCdn = QStringLiteral("https://cdn.example.test");
const QString kNoto = QStringLiteral("https://noto.example.test");

// Builds a UTF-16 string from code points, which keeps invisible ones such as 0xFE0F and 0x200D
// readable in the rows. A code point above 0xFFFF takes two QChars: ucs({ 0x1F600 }) has size 2.
QString ucs(std::initializer_list<char32_t> cps)
{
    QString s;
    for (char32_t cp : cps)
        s += QString::fromUcs4(&cp, 1);
    return s;
}

// The value goes into the path unchanged, so noto("1f636_200d_1f32b_fe0f") keeps its underscores
// and noto("0023-20e3") its dash.
QString noto(const QString& value)
{
    return kNoto + QStringLiteral("/s/e/notoemoji/latest/") + value + QStringLiteral("/512.gif");
}

using Opt = std::optional<QString>;

} // namespace

class TestEmojiService : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Qt Test calls initTestCase before the other tests and skips them all if it fails. The
        // three values are set before setInstance, so the installed settings already hold them.
        DeploymentSettings settings;
        QVERIFY(settings.set(QStringLiteral("emoji/cdn_host"), kCdn));
        QVERIFY(settings.set(QStringLiteral("emoji/noto_host"), kNoto));
        // The owner becomes a path segment in the address of a fallback image, as the :abacus: row
        // of imageAddresses_data shows.
        QVERIFY(settings.set(QStringLiteral("emoji/fallback_owner"), QStringLiteral("someone")));
        DeploymentSettings::setInstance(settings);
    }

    void tableSizes()
    {
        // The counts are exact, so adding or removing a table entry means changing the number here
        // as well.
        QCOMPARE(EmojiService::emojiMap().size(), 188);
        QCOMPARE(EmojiService::animatedEmojiMap().size(), 751);
        QCOMPARE(EmojiService::fallbackEmojiMap().size(), 596);
        QCOMPARE(EmojiService::specialEmojiMap().size(), 1);
        QCOMPARE(EmojiService::_unicodeCodeReverseCache().size(), 2532);
        // Building the map afresh has to give the same content as the cached one, first
        // registrations included.
        QCOMPARE(EmojiService::_buildUnicodeCodeReverseCache(), EmojiService::_unicodeCodeReverseCache());
        const QStringList& keys = EmojiService::_unicodeKeysByLength();
        // A failed QCOMPARE leaves the function, so first() and last() below are not reached with
        // an empty list. The sizes count UTF-16 units: the longest key has 7, and a sign such as
        // 0xA9 has 1.
        QCOMPARE(keys.size(), 2532);
        QCOMPARE(keys.first().size(), 7);
        QCOMPARE(keys.last().size(), 1);
        // Longer keys come before shorter ones; keys of equal length may stand in any order.
        for (qsizetype i = 1; i < keys.size(); ++i)
            QVERIFY(keys[i - 1].size() >= keys[i].size());
    }

    void emojiUnicode_data()
    {
        // Column names and types have to match the QFETCH calls in the test. An empty Opt stands
        // for "no answer", which differs from an empty string.
        QTest::addColumn<QString>("code");
        QTest::addColumn<Opt>("expected");
        QTest::newRow("animated rules over emojiMap") << ":smile:" << Opt(ucs({ 0x1F600 }));
        QTest::newRow("upper case") << ":SMILE:" << Opt(ucs({ 0x1F600 }));
        // The names follow the service's own tables: :smile: is 0x1F600 and :grinning: is 0x1F601.
        QTest::newRow("grinning") << ":grinning:" << Opt(ucs({ 0x1F601 }));
        // This code gives 0x2665, yet codeForUnicode_data expects :heart: for 0x2764. Going from
        // code to character and back need not end where it began.
        QTest::newRow("heart is the suit") << ":heart:" << Opt(ucs({ 0x2665, 0xFE0F }));
        QTest::newRow("fist") << ":fist:" << Opt(ucs({ 0x1F44A }));
        QTest::newRow("copyright") << ":copyright:" << Opt(ucs({ 0xA9, 0xFE0F }));
        QTest::newRow("keycap from emojiMap") << ":hash:" << Opt(ucs({ 0x23, 0x20E3 }));
        QTest::newRow("emojiMap only") << ":skull_and_crossbones:" << Opt(ucs({ 0x2620 }));
        QTest::newRow("fallback") << ":abacus:" << Opt(ucs({ 0x1F9EE }));
        QTest::newRow("plus one") << ":+1:" << Opt(ucs({ 0x1F44D }));
        QTest::newRow("sequence") << ":face_in_clouds:" << Opt(ucs({ 0x1F636, 0x200D, 0x1F32B, 0xFE0F }));
        QTest::newRow("key with space") << ":paw prints:" << Opt(ucs({ 0x1F43E }));
        // The name has a letter outside ASCII, in upper case, so the lookup cannot treat case as
        // an ASCII matter.
        QTest::newRow("key with n tilde") << QStringLiteral(":PIÑATA:") << Opt(ucs({ 0x1FA85 }));
        QTest::newRow("radiation sign") << ":radioactive:" << Opt(ucs({ 0x2622, 0xFE0F }));
        // This code and the two below are known and have an image address in imageAddresses_data,
        // but no characters stand for them, so the answer is empty just as for an unknown code.
        QTest::newRow("local asset") << ":pato:" << Opt();
        QTest::newRow("character set asset") << ":zarpi_wave:" << Opt();
        QTest::newRow("special image") << ":llorando:" << Opt();
        QTest::newRow("unknown") << ":no_such_emoji:" << Opt();
        // The colons are part of the code here. A bare name is accepted by normalizeReactionEmoji
        // instead.
        QTest::newRow("without colons") << "smile" << Opt();
        QTest::newRow("empty") << "" << Opt();
    }

    void emojiUnicode()
    {
        QFETCH(QString, code);
        QFETCH(Opt, expected);
        QCOMPARE(EmojiService::getEmojiUnicode(code), expected);
    }

    void imageAddresses_data()
    {
        // One code is put to four lookups, and the columns differ by kind of entry: animated code
        // points, emojiMap, bundled asset, special image, fallback.
        QTest::addColumn<QString>("code");
        QTest::addColumn<Opt>("url");
        QTest::addColumn<Opt>("noto");
        QTest::addColumn<Opt>("animatedFallback");
        QTest::addColumn<bool>("animated");
        const QString joy = kCdn + QStringLiteral("/joypixels/assets/9.0/png/unicode/64/");
        QTest::newRow("animated code points") << ":SMILE:" << Opt(noto("1f600")) << Opt(noto("1f600"))
                                              << Opt(noto("1f600")) << true;
        QTest::newRow("sequence as stored") << ":face_in_clouds:" << Opt(noto("1f636_200d_1f32b_fe0f"))
                                            << Opt(noto("1f636_200d_1f32b_fe0f"))
                                            << Opt(noto("1f636_200d_1f32b_fe0f")) << true;
        // An emojiMap entry gets a still PNG as its main address. A Noto address is still built
        // from the stored value, but there is no animated fallback and isAnimated is false.
        QTest::newRow("emojiMap keycap") << ":hash:" << Opt(joy + "0023-20e3.png") << Opt(noto("0023-20e3")) << Opt()
                                         << false;
        // A bundled GIF has a local path. Its Noto address is formed from the asset name, while
        // the animated fallback stays empty because the name is not a list of code points.
        QTest::newRow("local asset") << ":pato:" << Opt(QStringLiteral("assets/emoji_animated_noto/pato_antipatos.gif"))
                                     << Opt(noto("pato_antipatos")) << Opt() << true;
        QTest::newRow("character set asset")
            << ":Zarpi_Wave:" << Opt(QStringLiteral("assets/emoji_animated_noto/zarpi_hola_1001.gif"))
            << Opt(noto("zarpi_hola_1001")) << Opt() << true;
        // isAnimated is true here although the address ends in .png, so the answer cannot be
        // derived from the file extension.
        QTest::newRow("special") << ":llorando:" << Opt(QStringLiteral("assets/avatars/avatar_llorando.png")) << Opt()
                                 << Opt() << true;
        QTest::newRow("fallback") << ":abacus:"
                                  << Opt(kCdn + QStringLiteral("/gh/someone/emoji/whatsapp/1f9ee.png")) << Opt()
                                  << Opt() << false;
        QTest::newRow("unknown") << ":no_such_emoji:" << Opt() << Opt() << Opt() << false;
        QTest::newRow("empty") << "" << Opt() << Opt() << Opt() << false;
    }

    void imageAddresses()
    {
        QFETCH(QString, code);
        QFETCH(Opt, url);
        // This local variable hides the helper noto() for the rest of the function, so the
        // expected address has to be built in the data function.
        QFETCH(Opt, noto);
        QFETCH(Opt, animatedFallback);
        QFETCH(bool, animated);
        QCOMPARE(EmojiService::getEmojiUrl(code), url);
        QCOMPARE(EmojiService::getNotoGifUrlForEmojiCode(code), noto);
        QCOMPARE(EmojiService::getAnimatedFallbackNetworkUrl(code), animatedFallback);
        QCOMPARE(EmojiService::isAnimated(code), animated);
    }

    void assetPaths()
    {
        // A still counterpart exists for a local path ending in .gif: the extension is swapped for
        // .png. A remote address, a path that is already .png and a null string give no answer.
        QCOMPARE(EmojiService::getAlternativeAssetUrl(QStringLiteral("assets/emoji_animated_noto/spain_37163.gif")),
                 Opt(QStringLiteral("assets/emoji_animated_noto/spain_37163.png")));
        QCOMPARE(EmojiService::getAlternativeAssetUrl(QStringLiteral("https://x.test/a.gif")), Opt());
        QCOMPARE(EmojiService::getAlternativeAssetUrl(QStringLiteral("assets/emoji_animated_noto/a.png")), Opt());
        QCOMPARE(EmojiService::getAlternativeAssetUrl(QString()), Opt());
        QVERIFY(EmojiService::isAssetPath(QStringLiteral("assets/avatars/avatar_llorando.png")));
        // "assets/" inside a remote address does not make it an asset path.
        QVERIFY(!EmojiService::isAssetPath(QStringLiteral("https://cdn.example.test/assets/x.png")));
    }

    void codeForUnicode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Opt>("code");
        QTest::newRow("fire is burn") << ucs({ 0x1F525 }) << Opt(":burn:");
        QTest::newRow("lone heart") << ucs({ 0x2764 }) << Opt(":heart:");
        // The variation selector 0xFE0F makes no difference in this lookup: 0x2764 with or without
        // it is :heart:. The reverse map does tell the two apart.
        QTest::newRow("selector ignored") << ucs({ 0x2764, 0xFE0F }) << Opt(":heart:");
        QTest::newRow("thumbs up") << ucs({ 0x1F44D }) << Opt(":+1:");
        QTest::newRow("grinning face") << ucs({ 0x1F600 }) << Opt(":smile:");
        QTest::newRow("grin") << ucs({ 0x1F604 }) << Opt(":grin:");
        QTest::newRow("relaxed") << ucs({ 0x263A }) << Opt(":relaxed:");
        QTest::newRow("fallback emoji") << ucs({ 0x1F9EE }) << Opt(":abacus:");
        // :hash: yields this keycap in emojiUnicode_data, but the way back gives nothing.
        QTest::newRow("keycap not mapped") << ucs({ 0x23, 0x20E3 }) << Opt();
        QTest::newRow("plain text") << "hola" << Opt();
        QTest::newRow("empty") << "" << Opt();
    }

    void codeForUnicode()
    {
        QFETCH(QString, text);
        QFETCH(Opt, code);
        QCOMPARE(EmojiService::getEmojiCodeForUnicode(text), code);
    }

    void reverseMapKeepsFirstRegistration()
    {
        // When several codes share the same characters, the first one registered stays. A missing
        // key would give an empty string from value() and fail the comparison.
        const auto& map = EmojiService::_unicodeCodeReverseCache();
        // The same two code points give :heart: through getEmojiCodeForUnicode, so callers of the
        // map and of that method can see different codes.
        QCOMPARE(map.value(ucs({ 0x2764, 0xFE0F })), QStringLiteral(":red_heart:"));
        QCOMPARE(map.value(ucs({ 0x263A, 0xFE0F })), QStringLiteral(":warm_smile:"));
        QCOMPARE(map.value(ucs({ 0x1F525, 0xFE0F })), QStringLiteral(":burn:"));
        QCOMPARE(map.value(ucs({ 0xA9 })), QStringLiteral(":copyright:"));
    }

    void emojisToCodes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("grinning") << QStringLiteral("hola 😀") << "hola :smile:";
        // The sign has an entry in the reverse map, yet a text with no other emoji keeps it. In
        // the next row an emoji stands beside it and both are replaced.
        QTest::newRow("copyright alone stays") << QStringLiteral("© 2024") << QStringLiteral("© 2024");
        QTest::newRow("copyright with emoji") << QStringLiteral("© 😀") << ":copyright: :smile:";
        // The joined sequence has a code of its own. Replacing its parts first would give
        // :red_heart:, a stray joiner and :burn: instead.
        QTest::newRow("whole sequence wins") << ucs({ 0x2764, 0xFE0F, 0x200D, 0x1F525 }) << ":fire_heart:";
        QTest::newRow("lone heart") << ucs({ 0x2764 }) << ":heart:";
        QTest::newRow("red heart") << ucs({ 0x2764, 0xFE0F }) << ":red_heart:";
        QTest::newRow("fire") << QStringLiteral("🔥🔥") << ":burn::burn:";
        // A sequence no table knows stays whole: its parts are no emoji of
        // their own.
        QTest::newRow("unknown joined sequence stays whole")
            << ucs({ 0x1F600, 0x200D, 0x1F525 }) << ucs({ 0x1F600, 0x200D, 0x1F525 });
        // 0x1F3FD is a skin tone that joins the thumb before it into one cluster. Replacing the
        // thumb alone would leave the tone behind a code.
        QTest::newRow("thumb with skin tone stays whole")
            << ucs({ 'a', 0x1F44D, 0x1F3FD, 'b' }) << ucs({ 'a', 0x1F44D, 0x1F3FD, 'b' });
        QTest::newRow("family stays whole") << ucs({ 0x1F468, 0x200D, 0x1F469, 0x200D, 0x1F467 })
                                            << ucs({ 0x1F468, 0x200D, 0x1F469, 0x200D, 0x1F467 });
        QTest::newRow("known emoji beside a sequence")
            << ucs({ 0x1F525, ' ', 0x1F44D, 0x1F3FD }) << QStringLiteral(":burn: ") + ucs({ 0x1F44D, 0x1F3FD });
        QTest::newRow("plain text") << "sin emoji"
                                    << "sin emoji";
        QTest::newRow("empty") << ""
                               << "";
    }

    void emojisToCodes()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(EmojiService::_unicodeEmojisToCodes(text), expected);
    }

    // The one-pass replacement gives what looking up every grapheme
    // cluster whole gives: random mixes of emoji (sequences, selectors,
    // pieces of sequences, flags) and text, checked against that reference.
    void emojisToCodesMatchesClusterLookup()
    {
        const QStringList& keys = EmojiService::_unicodeKeysByLength();
        // A cluster without an entry is its own default in value(), so unknown text passes through
        // unchanged.
        const auto reference = [](const QString& text) {
            QString out;
            for (const QString& cluster : splitGraphemes(text))
                out += EmojiService::_unicodeCodeReverseCache().value(cluster, cluster);
            return out;
        };
        // The joiner 0x200D and the selector 0xFE0F are in the list because they can bind to
        // neighbouring parts and change where clusters end.
        const QStringList filler { QStringLiteral("a"), QStringLiteral(" "), QStringLiteral("€"), QString(QChar(0x200D)),
                                   QString(QChar(0xFE0F)), QStringLiteral("ñ") };
        // The fixed seed gives the same texts in every run, so a failing round can be repeated.
        QRandomGenerator random(20261215);
        for (int round = 0; round < 300; ++round) {
            QString text;
            // bounded(8) gives 0 to 7, so a text has 1 to 8 parts.
            const int parts = 1 + random.bounded(8);
            for (int p = 0; p < parts; ++p) {
                switch (random.bounded(3)) {
                case 0:
                    text += keys[random.bounded(int(keys.size()))];
                    break;
                case 1: {
                    // The front of a key: a sequence cut short.
                    const QString& key = keys[random.bounded(int(keys.size()))];
                    // The cut keeps between one unit and the whole key. It counts UTF-16 units, so
                    // a two-unit emoji cut to 1 leaves half a surrogate pair in the text.
                    text += key.left(1 + random.bounded(int(key.size())));
                    break;
                }
                default:
                    text += filler[random.bounded(int(filler.size()))];
                }
            }
            QCOMPARE(EmojiService::_unicodeEmojisToCodes(text), reference(text));
        }
    }

    void normalizeReaction_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // A bare name is looked up as if it had its colons.
        QTest::newRow("bare name") << "smile" << ucs({ 0x1F600 });
        QTest::newRow("with colons") << ":+1:" << ucs({ 0x1F44D });
        QTest::newRow("upper case name") << " :SMILE: " << ucs({ 0x1F600 });
        QTest::newRow("emoji trimmed") << QStringLiteral(" 🔥 ") << QStringLiteral("🔥");
        QTest::newRow("unknown name") << "zzzz"
                                      << "zzzz";
        QTest::newRow("unknown name trimmed") << "  zzzz "
                                              << "zzzz";
        // One colon does not make a code, so the input comes back as it was.
        QTest::newRow("trailing colon only") << "smile:"
                                             << "smile:";
        // With no characters to put in its place, the code itself is the result.
        QTest::newRow("asset has no characters") << ":pato:"
                                                 << ":pato:";
        QTest::newRow("non-ascii text") << QStringLiteral("olé") << QStringLiteral("olé");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("blank") << "   "
                               << "";
    }

    void normalizeReaction()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(EmojiService::normalizeReactionEmoji(input), expected);
    }

    void codepointToUnicode_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<Opt>("expected");
        QTest::newRow("one") << "1f600" << Opt(ucs({ 0x1F600 }));
        QTest::newRow("upper hex") << "1F600" << Opt(ucs({ 0x1F600 }));
        // Both the dash and the underscore separate code points: 0023-20e3 becomes 0x23 followed
        // by 0x20E3.
        QTest::newRow("dash joined") << "0023-20e3" << Opt(ucs({ 0x23, 0x20E3 }));
        QTest::newRow("underscore joined") << "a9_fe0f" << Opt(ucs({ 0xA9, 0xFE0F }));
        QTest::newRow("asset id") << "pato_antipatos" << Opt();
        QTest::newRow("empty") << "" << Opt();
        // A separator with nothing after it leaves an empty part, and one bad part rejects the
        // whole value instead of giving a shorter string.
        QTest::newRow("trailing separator") << "1f600-" << Opt();
        QTest::newRow("double separator") << "1f600__fe0f" << Opt();
        // Unicode ends at 10FFFF, so this is the first value past the range.
        QTest::newRow("beyond unicode") << "110000" << Opt();
        // Eighteen hex digits need 72 bits, more than a 64-bit integer holds. Overflow has to
        // count as failure and must not wrap to some other character.
        QTest::newRow("huge") << "ffffffffffffffffff" << Opt();
        // D800 is half of a UTF-16 pair and no character by itself.
        QTest::newRow("surrogate") << "d800" << Opt();
        QTest::newRow("sign") << "+1f600" << Opt();
        QTest::newRow("blank") << "1f600 fe0f" << Opt();
    }

    void codepointToUnicode()
    {
        QFETCH(QString, value);
        QFETCH(Opt, expected);
        QCOMPARE(EmojiService::_codepointToUnicode(value), expected);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output is included below, after the
// class.
WL_TEST_GUILESS_MAIN(TestEmojiService)
#include "tst_emoji_service.moc"
