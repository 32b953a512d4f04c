// Coloured text on the message rows: nick colours and IRC colours keep a
// readable contrast against the fill of the row they are drawn on, in every
// theme and every look, and keep their hue while doing so.

#include "models/app_theme.h"
#include "screens/chat/timeline/message_row_roles.h"
#include "screens/chat/timeline/message_tile.h"
#include "test_main.h"
#include "utils/irc_color_parser.h"
#include "utils/nick_colors.h"
#include "utils/readable_color.h"

#include <QColor>
#include <QRegularExpression>
#include <QTest>

using readable_color::Background;
using readable_color::contrastRatio;
using readable_color::readableOn;

namespace {

constexpr qint64 kT0 = 1'700'000'000'000;

// Every fill a row's text sits on in a theme: the bare background, the
// plain row, and the three bubbles.
QList<QPair<QString, Background>> rowFills(const AppTheme& theme)
{
    using message_tile::Layout;
    return { { QStringLiteral("compact"), message_tile::rowBackground(Layout::Compact, false, false, theme) },
             { QStringLiteral("plain"), message_tile::rowBackground(Layout::Plain, false, false, theme) },
             { QStringLiteral("bubble"), message_tile::rowBackground(Layout::Bubble, false, false, theme) },
             { QStringLiteral("own bubble"), message_tile::rowBackground(Layout::Bubble, true, false, theme) },
             { QStringLiteral("robot bubble"), message_tile::rowBackground(Layout::Bubble, false, true, theme) } };
}

double worstContrast(QRgb colour, const Background& fill)
{
    return std::min(contrastRatio(colour, fill.from), contrastRatio(colour, fill.to));
}

// Hue in degrees and chroma (0..255) of a colour.
std::pair<double, int> hueAndChroma(QRgb colour)
{
    const int high = std::max({ qRed(colour), qGreen(colour), qBlue(colour) });
    const int low = std::min({ qRed(colour), qGreen(colour), qBlue(colour) });
    return { QColor::fromRgba(colour).hslHueF() * 360.0, high - low };
}

// The hue moved no further than whole channel values can explain: one
// unit of rounding turns the hue by at most 60° / chroma.
bool sameHue(QRgb before, QRgb after, QString* why)
{
    const auto [hueBefore, chromaBefore] = hueAndChroma(before);
    const auto [hueAfter, chromaAfter] = hueAndChroma(after);
    if (chromaBefore == 0)
        return chromaAfter == 0 || (*why = QStringLiteral("a grey took a colour"), false);
    if (chromaAfter == 0) {
        *why = QStringLiteral("the colour lost its hue");
        return false;
    }
    double turn = std::abs(hueBefore - hueAfter);
    turn = std::min(turn, 360 - turn);
    const double allowed = 1.0 + 60.0 / chromaAfter + 60.0 / chromaBefore;
    if (turn > allowed) {
        *why = QStringLiteral("hue %1° → %2°").arg(hueBefore).arg(hueAfter);
        return false;
    }
    return true;
}

// The colours of a StyledText markup's font tags.
QList<QRgb> markupColours(const QString& markup)
{
    static const QRegularExpression re(QStringLiteral("color=\"#([0-9a-fA-F]{6,8})\""));
    QList<QRgb> out;
    for (auto it = re.globalMatch(markup); it.hasNext();) {
        const QString hex = it.next().captured(1);
        out << (hex.size() == 6 ? 0xFF000000u | hex.toUInt(nullptr, 16) : hex.toUInt(nullptr, 16));
    }
    return out;
}

} // namespace

class TstRowColours : public QObject {
    Q_OBJECT

private slots:
    void contrastOfKnownPairs_data()
    {
        QTest::addColumn<QRgb>("a");
        QTest::addColumn<QRgb>("b");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << QRgb(0xFF000000) << QRgb(0xFFFFFFFF) << 21.0;
        QTest::newRow("same colour") << QRgb(0xFF336699) << QRgb(0xFF336699) << 1.0;
        QTest::newRow("gold on light grey") << QRgb(0xFFFFD700) << QRgb(0xFFDDDDDD) << 1.034;
        QTest::newRow("navy on near black") << QRgb(0xFF00007F) << QRgb(0xFF121212) << 1.165;
    }
    void contrastOfKnownPairs()
    {
        QFETCH(QRgb, a);
        QFETCH(QRgb, b);
        QFETCH(double, ratio);
        QVERIFY2(std::abs(contrastRatio(a, b) - ratio) < 0.01, qPrintable(QString::number(contrastRatio(a, b))));
        QCOMPARE(contrastRatio(a, b), contrastRatio(b, a));
    }

    void readableColoursKeepTheirValue()
    {
        // Enough contrast already, or nothing known behind: untouched.
        QCOMPARE(readableOn(0xFF00007F, 0xFFFFFFFF), QRgb(0xFF00007F));
        QCOMPARE(readableOn(0xFFFFD700, 0xFF121212), QRgb(0xFFFFD700));
        QCOMPARE(readableOn(0xFFFFD700, Background {}), QRgb(0xFFFFD700));
        // The examples of unreadable pairs move the way of more contrast.
        const QRgb gold = readableOn(0xFFFFD700, 0xFFDDDDDD);
        QVERIFY(contrastRatio(gold, 0xFFDDDDDD) >= 3.0);
        QVERIFY(readable_color::luminance(gold) < readable_color::luminance(0xFFFFD700));
        const QRgb navy = readableOn(0xFF00007F, 0xFF121212);
        QVERIFY(contrastRatio(navy, 0xFF121212) >= 3.0);
        QVERIFY(readable_color::luminance(navy) > readable_color::luminance(0xFF00007F));
        // Just far enough: one step less of lightness would not do.
        QVERIFY(contrastRatio(gold, 0xFFDDDDDD) < 3.2);
        QVERIFY(contrastRatio(navy, 0xFF121212) < 3.2);
    }

    // Every theme, every fill a row has in it, every nick palette colour,
    // the role colours and every IRC colour: at least 3:1, hue kept.
    void everyThemeEveryPalette_data()
    {
        QTest::addColumn<int>("theme");
        for (int i = 0; i < AppTheme::themes().size(); ++i)
            QTest::newRow(qPrintable(AppTheme::themes().at(i).name())) << i;
    }
    void everyThemeEveryPalette()
    {
        QFETCH(int, theme);
        const AppTheme& t = AppTheme::themes().at(theme);
        QList<QPair<QString, QRgb>> colours;
        for (std::size_t i = 0; i < kNickColors.size(); ++i)
            colours.append({ QStringLiteral("nick %1").arg(i), kNickColors[i] });
        for (int i = 0; i < IRCColorParser::kPaletteSize; ++i)
            colours.append({ QStringLiteral("irc %1").arg(i), *IRCColorParser::rgbaForIndex(i) });
        for (const QRgb role : { message_tile::kGold, message_tile::kOrange, message_tile::kDarkGold,
                                 message_tile::kSkyBlue, t.primary(), t.accent(), QRgb(0xFFFFFFFF) })
            colours.append({ QStringLiteral("role %1").arg(role, 8, 16), role });
        for (const auto& [fillName, fill] : rowFills(t)) {
            QVERIFY(fill.known());
            for (const auto& [name, colour] : colours) {
                const QRgb drawn = readableOn(colour, fill);
                const QString where = fillName + QStringLiteral(", ") + name;
                QVERIFY2(worstContrast(drawn, fill) >= 3.0,
                         qPrintable(where + QStringLiteral(": %1").arg(worstContrast(drawn, fill))));
                QString why;
                QVERIFY2(sameHue(colour, drawn, &why), qPrintable(where + QStringLiteral(": ") + why));
                if (worstContrast(colour, fill) >= 3.0)
                    QCOMPARE(drawn, colour);
            }
        }
    }

    // Where the colours meet the rows: the nick label of each look and the
    // IRC colours of the text, in every theme.
    void rowsDrawReadableColours_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("own");
        QTest::addColumn<QString>("mode");
        for (int i = 0; i < AppTheme::themes().size(); ++i) {
            const QString name = AppTheme::themes().at(i).name();
            for (const auto& [formatName, format] : { std::pair { "bubble", MessageFormat::bubble },
                                                      std::pair { "plain", MessageFormat::plain },
                                                      std::pair { "compact", MessageFormat::compact } }) {
                QTest::addRow("%s %s other", qPrintable(name), formatName) << i << int(format) << false << QString();
                QTest::addRow("%s %s operator", qPrintable(name), formatName) << i << int(format) << false << QStringLiteral("@");
                QTest::addRow("%s %s own", qPrintable(name), formatName) << i << int(format) << true << QString();
            }
        }
    }
    void rowsDrawReadableColours()
    {
        QFETCH(int, theme);
        QFETCH(int, format);
        QFETCH(bool, own);
        QFETCH(QString, mode);
        const AppTheme& t = AppTheme::themes().at(theme);
        message_rows::RowInputs inputs;
        inputs.theme = t;
        inputs.content.textPrimary = t.textPrimary();
        inputs.content.darkTheme = t.isDark();
        inputs.content.currentNick = QStringLiteral("yo");
        inputs.tile.currentNick = inputs.content.currentNick;
        inputs.tile.theme = t;
        inputs.tile.format.channelFormat = MessageFormat(format);
        const message_tile::Layout layout = MessageFormat(format) == MessageFormat::compact ? message_tile::Layout::Compact
            : MessageFormat(format) == MessageFormat::plain                                 ? message_tile::Layout::Plain
                                                                                            : message_tile::Layout::Bubble;
        const Background fill = message_tile::rowBackground(layout, own, false, t);

        // Ten nicks over the palette, each in its hashed colour, also with
        // letter colours on.
        QString ircText;
        for (int c = 0; c < IRCColorParser::kPaletteSize; ++c)
            ircText += QStringLiteral("\x03%1color%1 ").arg(c, 2, 10, QLatin1Char('0'));
        for (const bool letters : { false, true }) {
            inputs.tile.nickLetterColors = letters;
            inputs.content.nickLetterColors = letters;
            for (int n = 0; n < 10; ++n) {
                const QString nick = own ? inputs.content.currentNick : QStringLiteral("Ana%1").arg(n);
                const IRCMessage message(nick, QStringLiteral("#sala"), ircText, kT0);
                message_tile::Sender sender;
                sender.color = colorForNick(nick).rgba();
                if (!mode.isEmpty())
                    sender.mode = mode;
                const message_tile::Tile tile = message_tile::tileOf(message, {}, sender, inputs.tile, {}, {});
                const QRgb nickColour = tile.nickColor.rgba();
                QVERIFY2(worstContrast(nickColour, fill) >= 3.0, qPrintable(nick));
                for (const QRgb letter : markupColours(tile.nick))
                    QVERIFY2(worstContrast(letter, fill) >= 3.0, qPrintable(nick + QStringLiteral(" letter")));

                const message_tile::TileKind kind = MessageFormat(format) == MessageFormat::compact
                    ? message_tile::TileKind::Compact
                    : MessageFormat(format) == MessageFormat::plain ? message_tile::TileKind::Plain
                                                                    : message_tile::TileKind::Bubble;
                const message_content::ContentPlan plan = message_rows::layoutPlan(ircText, own, false, kind, inputs);
                QCOMPARE(plan.step, message_content::ContentStep::IrcText);
                int coloured = 0;
                for (const message_content::TextRun& run : plan.pieces.first().text.runs) {
                    if (!run.style.color || run.style.background)
                        continue;
                    ++coloured;
                    QVERIFY2(worstContrast(*run.style.color, fill) >= 3.0, qPrintable(run.text));
                }
                QVERIFY(coloured >= IRCColorParser::kPaletteSize);
            }
        }
    }

    // A colour on a background of its own is the sender's pair, kept as
    // sent: black on black hides a spoiler until it is selected.
    void colourOnItsOwnBackgroundStays()
    {
        message_rows::RowInputs inputs;
        inputs.theme = AppTheme::themes().at(*AppTheme::indexOf(QStringLiteral("Oscuro")));
        inputs.content.textPrimary = inputs.theme.textPrimary();
        const message_content::ContentPlan plan = message_rows::layoutPlan(
            QStringLiteral("\x03"
                           "01,01secreto\x0f y \x03"
                           "02navy"),
            false, false, message_tile::TileKind::Compact, inputs);
        const QList<message_content::TextRun>& runs = plan.pieces.first().text.runs;
        QCOMPARE(runs.size(), 3);
        QCOMPARE(runs[0].style.color, std::optional<QRgb>(0xFF000000));
        QCOMPARE(runs[0].style.background, std::optional<QRgb>(0xFF000000));
        QVERIFY(runs[2].style.color != std::optional<QRgb>(0xFF00007F));
    }
};

WL_TEST_GUILESS_MAIN(TstRowColours)
#include "tst_row_colours.moc"
