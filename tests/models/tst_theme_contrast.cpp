// Contrast (WCAG 2.x) of what is written in every theme: the themes' own
// text colours on their backgrounds and surfaces, the colours messages bring
// (IRC colour codes) on every kind of row, the nick colours, and the labels
// and buttons drawn in a colour of their own. Text keeps 4.5:1; nicks, which are bold
// labels, 3:1.

#include "models/app_theme.h"
#include "models/irc_message.h"
#include "screens/chat/chat_screen_state.h"
#include "screens/chat/content/content_chain.h"
#include "screens/chat/sidebars/user_list_model.h"
#include "screens/chat/timeline/message_display.h"
#include "screens/chat/timeline/message_tile.h"
#include "screens/profiles/user_profile_state.h"
#include "test_main.h"
#include "utils/irc_color_parser.h"
#include "utils/nick_colors.h"
#include "utils/readable_color.h"

#include <QTest>

namespace {

using readable_color::Background;
using readable_color::contrastRatio;
using readable_color::over;

constexpr double kText = 4.5;
constexpr double kNick = 3.0;

// The lower ratio of `colour` against both ends of what is behind it.
double worstRatio(QRgb colour, const Background& behind)
{
    return std::min(contrastRatio(colour, behind.from), contrastRatio(colour, behind.to));
}

struct Row {
    const char* name;
    message_tile::Layout layout;
    bool own;
    bool robot;
};

constexpr Row kRows[] = {
    { "burbuja", message_tile::Layout::Bubble, false, false },
    { "burbuja propia", message_tile::Layout::Bubble, true, false },
    { "burbuja de robot", message_tile::Layout::Bubble, false, true },
    { "fila simple", message_tile::Layout::Plain, false, false },
    { "fila compacta", message_tile::Layout::Compact, false, false },
};

MessageFormat formatOf(message_tile::Layout layout)
{
    switch (layout) {
    case message_tile::Layout::Bubble: return MessageFormat::bubble;
    case message_tile::Layout::Plain: return MessageFormat::plain;
    case message_tile::Layout::Compact: return MessageFormat::compact;
    }
    return MessageFormat::bubble;
}

// Every IRC colour once, each on a word of its own.
QString everyIrcColour()
{
    QString text;
    for (int i = 0; i < IRCColorParser::kPaletteSize; ++i)
        text += QChar(0x03) + QStringLiteral("%1color%2 ").arg(i, 2, 10, QLatin1Char('0')).arg(i);
    return text;
}

} // namespace

class TstThemeContrast : public QObject {
    Q_OBJECT

private slots:
    // The theme's colours where the screens write with them: the text
    // colours (placeholders are the secondary text on a field's surface) on
    // the background and the surfaces, the primary, accent and error colours
    // as labels, links and icons there and on their own pale tint (a
    // selected row, an error box), the screens' own status colours, and the
    // text on the primary, secondary and accent fills (buttons, bars,
    // badges, selected text).
    void themeTexts_data()
    {
        QTest::addColumn<QRgb>("text");
        QTest::addColumn<QRgb>("behind");
        for (const AppTheme& theme : AppTheme::themes()) {
            const QRgb background = theme.background() | 0xFF000000u;
            const QRgb surface = over(theme.surface(), background);
            const auto row = [&](const char* what, QRgb text, QRgb behind) {
                QTest::addRow("%s: %s", qPrintable(theme.name()), what) << over(text, behind) << behind;
            };
            row("texto sobre el fondo", theme.textPrimary(), background);
            row("texto sobre la superficie", theme.textPrimary(), surface);
            row("texto secundario sobre el fondo", theme.textSecondary(), background);
            row("texto secundario sobre la superficie", theme.textSecondary(), surface);

            // The tint is laid in the colour itself, the text in its
            // readable form.
            const auto onGrounds = [&](const char* what, QRgb colour, qreal tintOpacity, QRgb text) {
                const QRgb tint = AppTheme::withOpacity(colour, tintOpacity);
                row(qPrintable(QStringLiteral("%1 sobre el fondo").arg(QLatin1String(what))), text, background);
                row(qPrintable(QStringLiteral("%1 sobre la superficie").arg(QLatin1String(what))), text, surface);
                row(qPrintable(QStringLiteral("%1 sobre su tinte en el fondo").arg(QLatin1String(what))), text,
                    over(tint, background));
                row(qPrintable(QStringLiteral("%1 sobre su tinte en la superficie").arg(QLatin1String(what))), text,
                    over(tint, surface));
            };
            onGrounds("primario como texto", theme.primary(), AppTheme::kOwnTintOpacity, theme.primaryText());
            onGrounds("acento como texto", theme.accent(), AppTheme::kAccentTintOpacity, theme.accentText());
            onGrounds("error", theme.error(), AppTheme::kOwnTintOpacity, theme.errorText());

            // The screens' own status colours (errors, warnings, success,
            // stars, information) as they draw them through Theme.readable.
            for (const QRgb own : { 0xFFF44336u, 0xFFE53935u, 0xFF4CAF50u, 0xFFFF9800u, 0xFFFFC107u, 0xFFFFA000u,
                                    0xFF2196F3u }) {
                const QRgb text = theme.readableText(own, 0);
                const QString name = QString::number(own & 0xFFFFFFu, 16);
                row(qPrintable(QStringLiteral("#%1 sobre el fondo").arg(name)), text, background);
                row(qPrintable(QStringLiteral("#%1 sobre la superficie").arg(name)), text, surface);
            }

            const ThemeData data = theme.toThemeData(false);
            row("texto sobre el primario", data.onPrimary, theme.primary() | 0xFF000000u);
            row("texto sobre el secundario", data.onSecondary, theme.secondary() | 0xFF000000u);
            row("texto sobre el acento", AppTheme::contrastOn(theme.accent()), theme.accent() | 0xFF000000u);
        }
    }
    void themeTexts()
    {
        QFETCH(QRgb, text);
        QFETCH(QRgb, behind);
        const double ratio = contrastRatio(text, behind);
        QVERIFY2(ratio >= kText, qPrintable(QString::number(ratio, 'f', 2)));
    }

    // The text of a band from the primary to the secondary colour (dialog
    // headers, side panels' titles) on both of its ends. Where the band
    // runs from a dark to a light colour that neither white nor black
    // reads on at 4.5:1 (Kestrel's navy to blue), it reads as well as any
    // can, and never below the 3:1 of its large titles.
    void bandText_data()
    {
        QTest::addColumn<int>("theme");
        for (int t = 0; t < AppTheme::themes().size(); ++t)
            QTest::addRow("%s", qPrintable(AppTheme::themes().at(t).name())) << t;
    }
    void bandText()
    {
        QFETCH(int, theme);
        const AppTheme& look = AppTheme::themes().at(theme);
        const Background band { look.primary() | 0xFF000000u, look.secondary() | 0xFF000000u };
        const double reachable = std::max(worstRatio(0xFFFFFFFF, band), worstRatio(0xFF000000, band));
        const double ratio = worstRatio(look.onPrimaryBand(), band);
        QVERIFY2(ratio >= std::min(kText, reachable - 0.01), qPrintable(QString::number(ratio, 'f', 2)));
        QVERIFY2(ratio >= kNick, qPrintable(QString::number(ratio, 'f', 2)));
    }

    // A message's IRC colours (orange, yellow and cyan included) on every
    // kind of row of every theme.
    void messageColours_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<int>("row");
        for (int t = 0; t < AppTheme::themes().size(); ++t)
            for (int r = 0; r < int(std::size(kRows)); ++r)
                QTest::addRow("%s: %s", qPrintable(AppTheme::themes().at(t).name()), kRows[r].name) << t << r;
    }
    void messageColours()
    {
        QFETCH(int, theme);
        QFETCH(int, row);
        const AppTheme& look = AppTheme::themes().at(theme);
        const Row& kind = kRows[row];
        const Background behind = message_tile::rowBackground(kind.layout, kind.own, kind.robot, look);

        message_content::ContentInputs inputs;
        inputs.textPrimary = look.textPrimary();
        inputs.darkTheme = look.isDark();
        inputs.background = behind;
        const message_content::ContentPlan plan
            = message_content::buildMessageContent(everyIrcColour(), kind.own, kind.robot, false, inputs);
        // A gradient can straddle the point where neither white nor black
        // reaches 4.5 on both of its ends (the own bubble of a mid-tone
        // primary): there the colours read as well as any can.
        const double reachable = std::max(worstRatio(0xFFFFFFFF, behind), worstRatio(0xFF000000, behind));
        const double wanted = std::min(kText, reachable - 0.2);
        int coloured = 0;
        for (const message_content::ContentPiece& piece : plan.pieces) {
            for (const message_content::TextRun& run : piece.text.runs) {
                if (!run.style.color || run.text.trimmed().isEmpty())
                    continue;
                ++coloured;
                const double ratio = worstRatio(*run.style.color, behind);
                QVERIFY2(ratio >= wanted, qPrintable(QStringLiteral("%1: %2").arg(run.text.trimmed()).arg(ratio, 0, 'f', 2)));
            }
        }
        // A robot's lines are drawn without their colour codes.
        if (!kind.robot)
            QCOMPARE(coloured, IRCColorParser::kPaletteSize);

        // Every nick colour of the palette, as the row's header draws it.
        message_tile::TileSettings settings;
        settings.theme = look;
        settings.currentNick = QStringLiteral("yo");
        settings.format.channelFormat = formatOf(kind.layout);
        const QString nick = kind.own ? QStringLiteral("yo") : QStringLiteral("ana");
        const IRCMessage message(nick, QStringLiteral("#sala"), QStringLiteral("hola"), 1000);
        for (const QRgb colour : kNickColors) {
            message_tile::Sender sender;
            sender.color = colour;
            sender.robot = kind.robot;
            const message_tile::Tile tile = message_tile::tileOf(message, {}, sender, settings, {}, {});
            const double ratio = worstRatio(tile.nickColor.rgba(), behind);
            QVERIFY2(ratio >= kNick, qPrintable(QStringLiteral("%1: %2").arg(colour, 8, 16).arg(ratio, 0, 'f', 2)));
        }
    }

    // The user list's role chips (owner, operator, voice, half-operator,
    // robot, DJ), whose colours are fixed but for the operator's accent, on
    // their fills over the side panel's tone.
    void roleChips_data()
    {
        QTest::addColumn<QRgb>("text");
        QTest::addColumn<QRgb>("behind");
        const struct {
            const char* prefix;
            bool robot;
            bool dj;
        } users[] = { { "~", false, false }, { "@", false, false }, { "+", false, true }, { "%", false, false }, { "", true, false } };
        for (const AppTheme& theme : AppTheme::themes()) {
            const QRgb panel = ChatScreenState::sidebarColorFor(QColor::fromRgba(theme.background())).rgba();
            for (const auto& user : users) {
                const std::optional<QString> prefix
                    = *user.prefix ? std::optional<QString>(QLatin1String(user.prefix)) : std::nullopt;
                const auto labels
                    = UserListModel::roleLabelsFor(prefix, user.robot, user.dj, QStringLiteral("ana"), theme.accent(), panel);
                QVERIFY(!labels.isEmpty());
                for (const UserListModel::RoleLabel& label : labels)
                    QTest::addRow("%s: %s", qPrintable(theme.name()), qPrintable(label.text))
                        << label.textColor.rgba() << over(label.fill.rgba(), panel);
            }
        }
    }
    void roleChips()
    {
        QFETCH(QRgb, text);
        QFETCH(QRgb, behind);
        const double ratio = contrastRatio(text, behind);
        QVERIFY2(ratio >= kText, qPrintable(QString::number(ratio, 'f', 2)));
    }

    // The profile card's "Ausente" tag: its orange text on its orange tint.
    void awayTag_data()
    {
        QTest::addColumn<int>("theme");
        for (int t = 0; t < AppTheme::themes().size(); ++t)
            QTest::addRow("%s", qPrintable(AppTheme::themes().at(t).name())) << t;
    }
    void awayTag()
    {
        QFETCH(int, theme);
        const AppTheme& look = AppTheme::themes().at(theme);
        const QRgb surface = over(look.surface(), look.background() | 0xFF000000u);
        const QRgb tag = UserProfileState::awayTagBackgroundColor(surface);
        QCOMPARE(qAlpha(tag), 255);
        const double ratio = contrastRatio(UserProfileState::awayTagTextColor(surface), tag);
        QVERIFY2(ratio >= kText, qPrintable(QString::number(ratio, 'f', 2)));
    }
};

WL_TEST_MAIN(TstThemeContrast)
#include "tst_theme_contrast.moc"
