// How a message becomes its row: the look it takes, the values derived
// from it, where its time goes, the nick colours of each look, the
// avatars, the badges' texts and the join and quit pill.

#include "screens/chat/timeline/message_tile.h"
#include "test_main.h"
#include "utils/nick_colors.h"

#include <QDateTime>
#include <QTest>

using namespace message_tile;

namespace {

// A fixed send time in milliseconds since the epoch, so the tests that use it give the same result
// whenever they run. The value needs 64 bits: 1.7 trillion does not fit in an int.
constexpr qint64 kT0 = 1'700'000'000'000;

// The user's own nick, in lower case on purpose: the data rows use "Yo" and "YO" to show that a
// nick differing only in case is not taken as the user's own.
const QString kMe = QStringLiteral("yo");

// Base settings for the tests: the defaults of TileSettings with the user's nick and both formats
// set. Tests then change the one or two fields they are about on the returned copy, so nothing
// leaks from one data row to the next. The two formats are separate parameters because a message
// takes one or the other according to its conversation.
TileSettings settingsWith(MessageFormat channelFormat = MessageFormat::bubble,
                          MessageFormat privateFormat = MessageFormat::bubble)
{
    TileSettings s;
    s.currentNick = kMe;
    s.format.channelFormat = channelFormat;
    s.format.privateFormat = privateFormat;
    return s;
}

// Two cards as features register them: one for every line of "nick", one
// (when `radio`) for every line of "radio", tried in that order.
timeline_cards::Card testCard(const QString& kind, std::function<bool(const IRCMessage&)> accepts)
{
    timeline_cards::Card card;
    card.kind = kind;
    // Only the kind of a card is compared in these tests, so this path merely has to differ
    // between cards, as in "radio/Card.qml"; no test loads it.
    card.source = kind + QStringLiteral("/Card.qml");
    // A card's predicate also receives a list of messages, which these tests do not need; the
    // wrapper drops it so that callers can judge by the message alone. `accepts` is captured by
    // copy because the card outlives this function's parameter.
    card.accepts = [accepts](const IRCMessage& m, const QList<IRCMessage>&) { return accepts(m); };
    return card;
}

// With `radio` false the second card is still in the list but refuses every line, so the number
// and order of cards stay the same in both cases.
Detectors testDetectors(bool radio = false)
{
    Detectors d;
    // The nick is lowered before comparing, which is why the data row with "NiCK" still gets the
    // registration card.
    d.cards << testCard("registration", [](const IRCMessage& m) { return m.nick().toLower() == QLatin1String("nick"); })
            << testCard("radio", [radio](const IRCMessage& m) {
                   // This card accepts "nick" as well as "radio" so that the two cards overlap. A
                   // line from "nick" then satisfies both, and only their order in the list can
                   // decide, which is what one row of decisionOrder checks.
                   return radio && (m.nick() == QLatin1String("radio") || m.nick() == QLatin1String("nick"));
               });
    return d;
}

} // namespace

// Qt Test runs each slot here once per row of the slot with the same name plus _data. QFETCH finds
// a column by its name and checks its type, so a column renamed or retyped in one half must change
// in the other too. The values of a row are streamed in the order the columns were added.
class TstMessageTile : public QObject {
    Q_OBJECT

private slots:
    void decisionOrder_data();
    void decisionOrder();
    void derivedValues_data();
    void derivedValues();
    void timeText_data();
    void timeText();
    void nickColours_data();
    void nickColours();
    void ownNickColour_data();
    void ownNickColour();
    void timeRules_data();
    void timeRules();
    void headersAndAvatars_data();
    void headersAndAvatars();
    void avatarFamily_data();
    void avatarFamily();
    void badgeTexts_data();
    void badgeTexts();
    void pill_data();
    void pill();
    void bubbleSides_data();
    void bubbleSides();
};

// Rows for the precedence between looks: hidden first, then a card, then the pill of a system
// line, then the format of the conversation. Plain string literals streamed into a QString column
// are stored as QString, read as UTF-8, so accented texts need no wrapping.
void TstMessageTile::decisionOrder_data()
{
    QTest::addColumn<QString>("nick");
    QTest::addColumn<QString>("conversation");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("system");
    QTest::addColumn<bool>("hidden");
    // The formats travel as int and are cast back to MessageFormat in the test, which keeps the
    // table to basic column types.
    QTest::addColumn<int>("channelFormat");
    QTest::addColumn<int>("privateFormat");
    QTest::addColumn<bool>("radio");
    QTest::addColumn<QString>("kind");

    const int bubble = int(MessageFormat::bubble);
    const int plain = int(MessageFormat::plain);
    const int compact = int(MessageFormat::compact);
    const QString hi = QStringLiteral("hola");
    const QString sala = QStringLiteral("#sala");
    // This line would qualify for everything at once: its nick matches both cards and it is a
    // system line. Only the hidden flag can explain the expected result.
    QTest::newRow("hidden whatever it is") << "nick" << sala << "Tu nick no está registrado" << true << true << compact
                                           << compact << true << "hidden";
    QTest::newRow("registration: not registered") << "NiCK"
                                                  << "nick"
                                                  << "El nick no esta registrado." << false
                                                  << false << compact << compact << false
                                                  << "registration";
    // The text says nothing about registering, and the card still takes the line because the test
    // card looks only at the nick. The name "alone" fits the conversation, which is the private
    // one with "nick".
    QTest::newRow("registration: other notice, alone") << "nick"
                                                       << "nick"
                                                       << "Identificado" << false << false << plain
                                                       << compact << false << "registration";
    QTest::newRow("the first card registered takes a line both take")
        << "nick" << sala << hi << false << false << compact << compact << true << "registration";
    // The same line is tried in the three formats in this and the next two rows, and the card wins
    // in each, so a card does not depend on the format chosen.
    QTest::newRow("radio card in compact") << "radio" << sala << hi << false << false << compact << compact << true << "radio";
    QTest::newRow("radio card in plain") << "radio" << sala << hi << false << false << plain << plain << true << "radio";
    QTest::newRow("radio card in bubble") << "radio" << sala << hi << false << false << bubble << bubble << true << "radio";
    // From here to the bubble row the channel and private formats differ, so reading the wrong one
    // would change the result. Here the channel is compact and private is bubble: "#sala" must
    // give compact.
    QTest::newRow("channel compact") << "ana" << sala << hi << false << false << compact << bubble << false << "compact";
    QTest::newRow("channel plain") << "ana" << sala << hi << false << false << plain << compact << false
                                   << "plain";
    // The conversation "ana" has no "#", so it is private and takes plain, although the channel
    // format is compact.
    QTest::newRow("private takes its own format") << "ana"
                                                  << "ana" << hi << false << false << compact << plain
                                                  << false << "plain";
    QTest::newRow("channel bubble") << "ana" << sala << hi << false << false << bubble << compact << false << "bubble";
    // The format would give "compact" here and "plain" in the next row, so a pill in both shows
    // that the system flag is looked at before the format.
    QTest::newRow("system line in compact is a pill") << "System" << sala << "ana se unió" << true << false << compact
                                                      << compact << false << "pill";
    QTest::newRow("system line in plain is a pill") << "System" << sala << "ana se unió" << true << false << plain
                                                    << plain << false << "pill";
}

// Asks the same question through three entry points, lookName, tileOf and decideKind, which must
// agree for each row; a change in precedence made in only one of them fails here.
void TstMessageTile::decisionOrder()
{
    QFETCH(QString, nick);
    QFETCH(QString, conversation);
    QFETCH(QString, text);
    QFETCH(bool, system);
    QFETCH(bool, hidden);
    QFETCH(int, channelFormat);
    QFETCH(int, privateFormat);
    QFETCH(bool, radio);
    QFETCH(QString, kind);

    const IRCMessage message(nick, conversation, text, kT0, { .isSystem = system });
    const TileSettings settings = settingsWith(MessageFormat(channelFormat), MessageFormat(privateFormat));
    const Detectors detectors = testDetectors(radio);
    QCOMPARE(lookName(message, hidden, settings, detectors), kind);
    // The braces hold the state of the row: not a continuation, the hidden flag, and a count of
    // one message.
    QCOMPARE(tileOf(message, { false, hidden, 1 }, {}, settings, {}, detectors).kind, kind);
    const TileKind decided = decideKind(message, hidden, settings, detectors);
    // decideKind answers Card for either card and does not say which, so the enum can only be
    // checked as card or no card; the name of the card comes from lookName and the tile's kind.
    QCOMPARE(decided == TileKind::Card, kind == QLatin1String("registration") || kind == QLatin1String("radio"));
    // Without the features' cards no card is ever drawn.
    QVERIFY(decideKind(message, hidden, settings, {}) != TileKind::Card);
}

// The letter column holds what the avatar shows, which is an icon and not a letter for operators,
// voiced users and robots. The gold column says whether the derived nick colour replaces the
// sender's own.
void TstMessageTile::derivedValues_data()
{
    QTest::addColumn<QString>("nick");
    QTest::addColumn<QString>("conversation");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("robot");
    QTest::addColumn<bool>("own");
    QTest::addColumn<bool>("channel");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<bool>("gold");

    // The expected icons are read from the default configuration instead of being written out, so
    // changing a default emoji does not break these rows.
    const EmojiConfig emoji = EmojiConfig::defaultConfig();
    QTest::newRow("own, exact case") << "yo"
                                     << "#sala"
                                     << "" << false << true << true << "Y" << false;
    // Differs from the row above only in the case of the nick. The letter is "Y" in both, since
    // the initial is put in upper case, but `own` turns false.
    QTest::newRow("other case is not own") << "Yo"
                                           << "#sala"
                                           << "" << false << false << true << "Y" << false;
    QTest::newRow("private") << "ana"
                             << "ana"
                             << "" << false << false << false << "A" << false;
    // Gold stays false for an operator: the mode changes the avatar icon here but not the derived
    // colour. The colour of a mode is applied later by nickLabelColor, which nickColours covers.
    QTest::newRow("operator shows its icon") << "ana"
                                             << "#sala"
                                             << "@" << false << false << true
                                             << emoji.operatorEmoji() << false;
    QTest::newRow("voice shows its icon") << "ana"
                                          << "#sala"
                                          << "+" << false << false << true << emoji.voiceEmoji()
                                          << false;
    // A robot is the one case in this table whose derived colour is not the sender's; it becomes
    // kGold.
    QTest::newRow("robot shows its icon, gold") << "bot"
                                                << "#sala"
                                                << "" << true << false << true
                                                << emoji.robotEmoji() << true;
    QTest::newRow("digit initial stays") << "9ana"
                                         << "#sala"
                                         << "" << false << false << true << "9" << false;
    QTest::newRow("accented initial upper case") << "élia"
                                                 << "#sala"
                                                 << "" << false << false << true << "É" << false;
    // An empty nick has no first character to take, so the avatar falls back to "?".
    QTest::newRow("empty sender") << ""
                                  << "#sala"
                                  << "" << false << false << true << "?" << false;
    // This emoji takes two UTF-16 units. Taking only the first QChar would leave half a character,
    // so the initial has to be the whole pair.
    QTest::newRow("surrogate pair initial") << "😀ana"
                                            << "#sala"
                                            << "" << false << false << true << "😀" << false;
}

// Checks derive alone, with default formats, since none of the values compared here is expected to
// depend on the look.
void TstMessageTile::derivedValues()
{
    QFETCH(QString, nick);
    QFETCH(QString, conversation);
    QFETCH(QString, mode);
    QFETCH(bool, robot);
    QFETCH(bool, own);
    QFETCH(bool, channel);
    QFETCH(QString, letter);
    QFETCH(bool, gold);

    // Built as local time and expected back as local time, so the row gives "09:07" in whatever
    // time zone the tests run. The 59 seconds would turn into 09:08 if the time were rounded.
    const QDateTime when(QDate(2026, 3, 4), QTime(9, 7, 59));
    const IRCMessage message(nick, conversation, QStringLiteral("hola"), when.toMSecsSinceEpoch());
    Sender sender;
    // The table writes "no mode" as an empty string, while Sender expects an empty optional; an
    // optional holding an empty string would be a different input.
    sender.mode = mode.isEmpty() ? std::nullopt : std::optional<QString>(mode);
    sender.robot = robot;
    sender.color = 0xFF123456;
    sender.aura = QStringLiteral("🔥");
    const Derived d = derive(message, sender, settingsWith());
    QCOMPARE(d.time, QStringLiteral("09:07"));
    QCOMPARE(d.own, own);
    QCOMPARE(d.channel, channel);
    QCOMPARE(d.avatarLetter, letter);
    // The sender's colour is an arbitrary value different from kGold, so each of the two outcomes
    // can be told apart.
    QCOMPARE(d.nickColor, gold ? kGold : QRgb(0xFF123456));
    QCOMPARE(d.aura, QStringLiteral("🔥"));
}

void TstMessageTile::timeText_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("text");
    QTest::newRow("midnight") << QTime(0, 0) << "00:00";
    // One millisecond before the next day: rounding up would show "00:00" instead of "23:59".
    QTest::newRow("last minute of the day") << QTime(23, 59, 59, 999) << "23:59";
    QTest::newRow("seconds dropped, not rounded") << QTime(9, 7, 59) << "09:07";
    QTest::newRow("two-digit hour and minute") << QTime(12, 30) << "12:30";
}

// Derives the same line at two moments a minute apart and checks the second. For the midnight row
// the first pass falls at 23:59 of the previous day, so a text kept from it would not match
// "00:00".
void TstMessageTile::timeText()
{
    QFETCH(QTime, time);
    QFETCH(QString, text);
    const QDateTime when(QDate(2026, 3, 4), time);
    // A minute apart first, so the text is worked out again for the row.
    for (const qint64 ms : { when.toMSecsSinceEpoch() - 60'000, when.toMSecsSinceEpoch() }) {
        const IRCMessage message(QStringLiteral("ana"), QStringLiteral("#sala"), QStringLiteral("hola"), ms);
        const Derived d = derive(message, {}, settingsWith());
        // Only the second moment has an expected text in the table; the first pass just makes sure
        // that another minute was asked for before.
        if (ms == when.toMSecsSinceEpoch())
            QCOMPARE(d.time, text);
    }
}

// The expected colour is a word when it depends on the theme, the sender or the palette, and a
// hexadecimal number when it is fixed. The test turns either into a QRgb.
void TstMessageTile::nickColours_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<bool>("own");
    QTest::addColumn<bool>("robot");
    QTest::addColumn<QString>("mode");
    // "primary", "accent", "sender", "own", "white" or an ARGB hex.
    QTest::addColumn<QString>("expected");

    // One entry per kind of sender, with the expected colour in each of the three looks. The own
    // and robot entries also carry "@", yet neither gets the operator's FFFFD700, so both win over
    // the mode. The "~" entry expects the same as no mode, unlike "&", which is coloured like "@".
    const struct {
        const char* name;
        bool own;
        bool robot;
        const char* mode;
        const char* bubble;
        const char* plain;
        const char* compact;
    } rows[] = {
        { "own", true, false, "@", "white", "primary", "own" },
        { "robot", false, true, "@", "FFB8860B", "FFB8860B", "FFB8860B" },
        { "operator", false, false, "@", "FFFFD700", "FFFFD700", "FFFFD700" },
        { "owner &", false, false, "&", "FFFFD700", "FFFFD700", "FFFFD700" },
        { "half-operator", false, false, "%", "FFFFA500", "FFFFA500", "FFFFA500" },
        { "voice", false, false, "+", "FF87CEEB", "FF87CEEB", "FF87CEEB" },
        { "owner ~ has no colour of its own", false, false, "~", "sender", "accent", "sender" },
        { "no mode", false, false, "", "sender", "accent", "sender" },
    };
    // Each entry becomes three rows, one per look, so the eight entries give 24. The look goes in
    // the row name, as in "plain, voice", to keep the names distinct in the report.
    for (const auto& row : rows) {
        QTest::addRow("bubble, %s", row.name) << int(Layout::Bubble) << row.own << row.robot << row.mode << row.bubble;
        QTest::addRow("plain, %s", row.name) << int(Layout::Plain) << row.own << row.robot << row.mode << row.plain;
        QTest::addRow("compact, %s", row.name) << int(Layout::Compact) << row.own << row.robot << row.mode
                                               << row.compact;
    }
}

void TstMessageTile::nickColours()
{
    QFETCH(int, layout);
    QFETCH(bool, own);
    QFETCH(bool, robot);
    QFETCH(QString, mode);
    QFETCH(QString, expected);

    TileSettings settings = settingsWith();
    // Without an index the user's own colour would fall back to the theme's primary one, and the
    // own nick could not be told apart in compact, which uses the palette, and in plain, which
    // uses primary.
    settings.ownNickColor = 5;
    Sender sender;
    sender.mode = mode.isEmpty() ? std::nullopt : std::optional<QString>(mode);
    sender.robot = robot;
    sender.color = 0xFF224466;
    // Whether the line is the user's own is not passed as a flag: derive works it out by comparing
    // this nick with the one in the settings.
    const IRCMessage message(own ? kMe : QStringLiteral("ana"), QStringLiteral("#sala"), QStringLiteral("x"), kT0);
    const Derived d = derive(message, sender, settings);
    // Resolves the word in the table to a colour. Anything that is not a known word is read as
    // base 16, so "FFFFA500" becomes 0xFFFFA500; a misspelt word fails to parse and gives 0, a
    // fully transparent black.
    QRgb want = 0;
    if (expected == u"primary")
        want = settings.theme.primary();
    else if (expected == u"accent")
        want = settings.theme.accent();
    else if (expected == u"sender")
        want = 0xFF224466;
    else if (expected == u"own")
        want = kNickColors[5];
    else if (expected == u"white")
        want = 0xFFFFFFFF;
    else
        want = expected.toUInt(nullptr, 16);
    // Compared as QColor and not as bare integers so that a failure prints the colours; fromRgba
    // keeps the alpha, which a plain conversion from QRgb would drop.
    QCOMPARE(QColor::fromRgba(nickLabelColor(Layout(layout), d, sender, settings)), QColor::fromRgba(want));
}

// The palette answers for indexes 0 to 39. The rows sit on both edges of that range: 39 is still a
// palette colour, while 40, -1 and no index at all give the theme's primary colour.
void TstMessageTile::ownNickColour_data()
{
    QTest::addColumn<std::optional<qint64>>("index");
    QTest::addColumn<bool>("palette");

    QTest::newRow("index 3") << std::optional<qint64>(3) << true;
    QTest::newRow("index 0") << std::optional<qint64>(0) << true;
    QTest::newRow("index 39") << std::optional<qint64>(39) << true;
    QTest::newRow("index 40") << std::optional<qint64>(40) << false;
    QTest::newRow("negative") << std::optional<qint64>(-1) << false;
    QTest::newRow("none") << std::optional<qint64>() << false;
}

void TstMessageTile::ownNickColour()
{
    QFETCH(std::optional<qint64>, index);
    QFETCH(bool, palette);

    TileSettings settings = settingsWith();
    settings.ownNickColor = index;
    // The index is dereferenced only when the row expects a palette colour. For the other rows the
    // optional may be empty or the index out of range, and evaluating this part would be undefined
    // behaviour.
    const QRgb expected = palette ? kNickColors[std::size_t(*index)] : settings.theme.primary();
    QCOMPARE(ownNickDisplayColor(settings), expected);
}

// Where the time goes depends on the look, on whether the row has a header and on the chosen
// position. With the timestamps on, the time is visible in at most one place; the fifth digit is
// an invisible copy and not a second visible time.
void TstMessageTile::timeRules_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<bool>("header");
    QTest::addColumn<bool>("timestamps");
    QTest::addColumn<int>("position");
    // beforeNick, afterNick, afterMessage, secondLine, secondLineInvisible, oneLine as "101000".
    QTest::addColumn<QString>("expected");

    const int before = int(MessageTimestampPosition::beforeNick);
    const int after = int(MessageTimestampPosition::afterNick);
    const int end = int(MessageTimestampPosition::afterMessage);
    const int bubble = int(Layout::Bubble);
    const int plain = int(Layout::Plain);
    const int compact = int(Layout::Compact);
    // The position is still set to after the nick here, so the zeros show that the switch is
    // checked whatever the position says.
    QTest::newRow("timestamps off") << compact << true << false << after << "000000";
    QTest::newRow("bubble before nick") << bubble << true << true << before << "100000";
    QTest::newRow("bubble in the button box") << bubble << true << true << after << "010000";
    QTest::newRow("bubble after the message") << bubble << true << true << end << "001000";
    QTest::newRow("plain header before nick") << plain << true << true << before << "100000";
    QTest::newRow("plain header after nick") << plain << true << true << after << "010000";
    // Without a header there is no nick to stand next to, so the time is not shown at all. The
    // next row keeps it because the end of the message exists in a continuation too.
    QTest::newRow("plain continuation: no time in the header") << plain << false << true << after << "000000";
    QTest::newRow("plain continuation after the message") << plain << false << true << end << "001000";
    // Compact does not put the time before the nick: with a header it goes to the second line, so
    // the fourth digit is set and the first is not.
    QTest::newRow("compact header before nick: second line") << compact << true << true << before << "000100";
    // Two digits are set: the time is seen after the nick, and the second line holds an invisible
    // copy of it.
    QTest::newRow("compact header after nick: invisible copy") << compact << true << true << after << "010010";
    // A compact continuation has a single line, so both positions relative to the nick end in the
    // same slot before the text; this row and the next differ only in the position and expect the
    // same.
    QTest::newRow("compact continuation: before the text") << compact << false << true << after << "000001";
    QTest::newRow("compact continuation before nick") << compact << false << true << before << "000001";
    QTest::newRow("compact after the message") << compact << true << true << end << "001000";
    QTest::newRow("compact continuation after the message") << compact << false << true << end << "001000";
}

void TstMessageTile::timeRules()
{
    QFETCH(int, layout);
    QFETCH(bool, header);
    QFETCH(bool, timestamps);
    QFETCH(int, position);
    QFETCH(QString, expected);

    TileSettings settings = settingsWith();
    settings.format.showTimestamp = timestamps;
    settings.timestampPosition = MessageTimestampPosition(position);
    const TimeSlots t = timeSlots(Layout(layout), header, settings);
    const auto bit = [](bool b) { return b ? u'1' : u'0'; };
    // The flags are joined in the order given at the column, and that order must be kept in both
    // places. The empty QString in front makes each + append a character; without it the first
    // ones would be added as integers.
    const QString got = QString() + bit(t.beforeNick) + bit(t.afterNick) + bit(t.afterMessage) + bit(t.secondLine)
        + bit(t.secondLineInvisible) + bit(t.oneLine);
    QCOMPARE(got, expected);
}

// The position and the switch matter for channels in plain and compact, while a private line in
// compact ignores both. Losing the header also loses the inline avatar, as the continuation rows
// show.
void TstMessageTile::headersAndAvatars_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<bool>("channel");
    QTest::addColumn<bool>("action");
    QTest::addColumn<bool>("continuation");
    QTest::addColumn<bool>("switchOn");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("header");
    QTest::addColumn<bool>("avatarLeft");
    QTest::addColumn<bool>("avatarRight");

    const int left = int(ChannelAvatarPosition::left);
    const int right = int(ChannelAvatarPosition::right);
    const int hidden = int(ChannelAvatarPosition::hidden);
    const int plain = int(Layout::Plain);
    const int compact = int(Layout::Compact);
    const int bubble = int(Layout::Bubble);
    QTest::newRow("plain channel, left") << plain << true << false << false << true << left << true << true << false;
    QTest::newRow("plain channel, right") << plain << true << false << false << true << right << true << false << true;
    QTest::newRow("plain channel, hidden") << plain << true << false << false << true << hidden << true << false
                                           << false;
    QTest::newRow("plain channel, switch off") << plain << true << false << false << false << left << true << false
                                               << false;
    // The switch is on and the position is left, and still no avatar is drawn: plain shows it only
    // in channels.
    QTest::newRow("plain private: no avatar") << plain << false << false << false << true << left << true << false
                                              << false;
    QTest::newRow("plain continuation: no header") << plain << true << false << true << true << left << false << false
                                                   << false;
    QTest::newRow("plain action keeps its header") << plain << true << true << false << true << left << true << true
                                                   << false;
    // Both settings go against the result, the switch being off and the position right, so the
    // left avatar can only come from the line being private.
    QTest::newRow("compact private: left whatever the position") << compact << false << false << false << false
                                                                 << right << true << true << false;
    QTest::newRow("compact private, position hidden") << compact << false << false << false << true << hidden << true
                                                      << true << false;
    QTest::newRow("compact channel, right") << compact << true << false << false << true << right << true << false
                                            << true;
    // The same input as the plain action a few rows above, which keeps its header and avatar; in
    // compact an action is drawn on one line and has neither.
    QTest::newRow("compact action: one line") << compact << true << true << false << true << left << false << false
                                              << false;
    QTest::newRow("compact continuation: one line") << compact << false << false << true << true << left << false
                                                    << false << false;
    // Header and avatar stay although the line continues a group, unlike in plain and compact.
    QTest::newRow("bubble ignores continuation") << bubble << true << false << true << true << left << true << true
                                                 << false;
    QTest::newRow("bubble private: no inline avatar") << bubble << false << false << false << true << left << true
                                                      << false << false;
}

void TstMessageTile::headersAndAvatars()
{
    QFETCH(int, layout);
    QFETCH(bool, channel);
    QFETCH(bool, action);
    QFETCH(bool, continuation);
    QFETCH(bool, switchOn);
    QFETCH(int, position);
    QFETCH(bool, header);
    QFETCH(bool, avatarLeft);
    QFETCH(bool, avatarRight);

    // headerShown is given the look directly, but tileOf works it out from the settings, so the
    // look of the row is translated to its format. Both formats are set to it, so channel and
    // private rows alike reach the intended look.
    const MessageFormat format = layout == int(Layout::Plain) ? MessageFormat::plain
        : layout == int(Layout::Compact)                      ? MessageFormat::compact
                                                              : MessageFormat::bubble;
    TileSettings settings = settingsWith(format, format);
    settings.format.showInlineChannelAvatar = switchOn;
    settings.avatarPosition = ChannelAvatarPosition(position);
    const IRCMessage message(QStringLiteral("ana"), channel ? QStringLiteral("#sala") : QStringLiteral("ana"),
                             QStringLiteral("hola"), kT0, { .isAction = action });
    QCOMPARE(headerShown(Layout(layout), message, continuation), header);
    // No cards are passed and the line is not a system one, so the format alone decides the look.
    const Tile tile = tileOf(message, { continuation, false, 1 }, {}, settings, {}, {});
    // The header is checked twice, from the function and in the tile, so that the tile cannot
    // apply a rule of its own.
    QCOMPARE(tile.header, header);
    QCOMPARE(tile.inlineAvatarLeft, avatarLeft);
    QCOMPARE(tile.inlineAvatarRight, avatarRight);
}

// The sizes are the base size of each place times the scale: 48 x 1.5 = 72 at the side of a
// bubble, 40 x 1.5 = 60 inline in bubble and plain, and 30 x 1.5 = 45 in compact. An ordinary
// sender gets an initial only at the side of a bubble; the inline places leave the icon empty.
void TstMessageTile::avatarFamily_data()
{
    QTest::addColumn<int>("place");
    QTest::addColumn<bool>("robot");
    QTest::addColumn<qreal>("size");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QColor>("from");
    QTest::addColumn<QColor>("shadow");
    QTest::addColumn<qreal>("borderWidth");

    // Must be the same value that avatarFamily gives the sender, since the rows that are not
    // robots expect the sender's colour as `from`.
    const QColor nick = QColor::fromRgba(0xFF336699);
    // Gives a colour a fractional alpha for the expected shadows. QColor compares its stored
    // channels exactly and keeps more than 8 bits for each, so an alpha of 0.25 written as the
    // byte 64 would not compare equal to one set as a fraction.
    const auto at = [](QRgb rgb, qreal alpha) {
        QColor c = QColor::fromRgba(rgb);
        c.setAlphaF(float(alpha));
        return c;
    };
    const QString robotIcon = EmojiConfig::defaultConfig().robotEmoji();
    // Avatar scale 1.5 throughout.
    QTest::newRow("bubble side") << int(AvatarPlace::BubbleSide) << false << 72.0 << "A" << nick << at(0xFF336699, 0.25)
                                 << 0.0;
    QTest::newRow("bubble side, robot") << int(AvatarPlace::BubbleSide) << true << 72.0 << robotIcon
                                        << QColor::fromRgba(kGold) << at(kGold, 0.35) << 1.0;
    QTest::newRow("bubble inline") << int(AvatarPlace::BubbleInline) << false << 60.0 << "" << nick
                                   << at(0xFF336699, 0.25) << 0.0;
    QTest::newRow("bubble inline, robot") << int(AvatarPlace::BubbleInline) << true << 60.0 << robotIcon
                                          << QColor::fromRgba(kGold) << at(kGold, 0.35) << 1.0;
    QTest::newRow("plain inline") << int(AvatarPlace::PlainInline) << false << 60.0 << "" << nick
                                  << at(0xFF336699, 0.2) << 0.0;
    QTest::newRow("plain inline, robot") << int(AvatarPlace::PlainInline) << true << 60.0 << robotIcon
                                         << QColor::fromRgba(kGold) << at(kGold, 0.3) << 1.0;
    // Uses a robot because robots have a border of 1 in the other places; here it is 0. The
    // default QColor is an invalid colour, which is not equal to a transparent one, so "no shadow"
    // has to be exactly that.
    QTest::newRow("compact inline: no shadow, no border") << int(AvatarPlace::CompactInline) << true << 45.0
                                                          << robotIcon << QColor::fromRgba(kGold) << QColor() << 0.0;
}

void TstMessageTile::avatarFamily()
{
    QFETCH(int, place);
    QFETCH(bool, robot);
    QFETCH(qreal, size);
    QFETCH(QString, icon);
    QFETCH(QColor, from);
    QFETCH(QColor, shadow);
    QFETCH(qreal, borderWidth);

    TileSettings settings = settingsWith();
    settings.format.avatarScale = 1.5;
    Sender sender;
    sender.robot = robot;
    sender.color = 0xFF336699;
    sender.aura = QStringLiteral("✨");
    const IRCMessage message(QStringLiteral("ana"), QStringLiteral("#sala"), QStringLiteral("x"), kT0);
    // The avatar is built from both the derived values and the sender, so this also checks that a
    // robot's gold and icon reach it through derive.
    const AvatarLook look = avatarLook(AvatarPlace(place), derive(message, sender, settings), sender, settings);
    QCOMPARE(look.size, size);
    QCOMPARE(look.icon, icon);
    QCOMPARE(look.from, from);
    QCOMPARE(look.shadow, shadow);
    QCOMPARE(look.borderWidth, borderWidth);
    QCOMPARE(look.robot, robot);
    QCOMPARE(look.badge, QStringLiteral("✨"));
}

// Threads in channels follow the switch, while private conversations show them regardless. The
// read text is for private lines with an id only.
void TstMessageTile::badgeTexts_data()
{
    QTest::addColumn<bool>("channel");
    QTest::addColumn<bool>("threadsOn");
    QTest::addColumn<bool>("withId");
    QTest::addColumn<int>("replies");
    QTest::addColumn<int>("readers");
    QTest::addColumn<QString>("thread");
    QTest::addColumn<QString>("readBy");

    // There is one reader as well, yet the read text is expected empty, because a channel does not
    // show who has read a line.
    QTest::newRow("channel, threads on, one reply") << true << true << true << 1 << 1 << "1 respuesta"
                                                    << "";
    QTest::newRow("channel, threads on, three") << true << true << true << 3 << 0 << "3 respuestas"
                                                << "";
    QTest::newRow("channel, threads off") << true << false << true << 3 << 0 << ""
                                          << "";
    QTest::newRow("private, threads off still shows") << false << false << true << 2 << 1 << "2 respuestas"
                                                      << "Leído por 1 persona";
    QTest::newRow("private, two readers") << false << true << true << 0 << 2 << ""
                                          << "Leído por 2 personas";
    // Two receipts are stored, but without an id the line counts as read by nobody. With zero
    // replies the thread text is empty too, not "0 respuestas".
    QTest::newRow("private without an id: nobody read it") << false << true << false << 0 << 2 << ""
                                                           << "";
}

void TstMessageTile::badgeTexts()
{
    QFETCH(bool, channel);
    QFETCH(bool, threadsOn);
    QFETCH(bool, withId);
    QFETCH(int, replies);
    QFETCH(int, readers);
    QFETCH(QString, thread);
    QFETCH(QString, readBy);

    TileSettings settings = settingsWith();
    settings.format.enableThreadsInChannels = threadsOn;
    IRCMessage::ReadReceipts receipts;
    // Each reader gets a different name, lector0, lector1 and so on, so that each receipt counts
    // as another person.
    for (int i = 0; i < readers; ++i)
        receipts.insert(QStringLiteral("lector%1").arg(i), kT0);
    // The reply target is set in every row, so whether the quoted reply shows depends only on the
    // conversation and the switch. Designated initialisers must follow the order in which the
    // fields are declared.
    const IRCMessage message(kMe, channel ? QStringLiteral("#sala") : QStringLiteral("ana"), QStringLiteral("x"), kT0,
                             { .messageId = withId ? std::optional<QString>(QStringLiteral("m1")) : std::nullopt,
                               .replyToMessageId = QStringLiteral("m0"),
                               .readBy = receipts });
    QCOMPARE(threadText(channel, replies, settings), thread);
    QCOMPARE(readByText(message, channel), readBy);
    // Follows the same rule as the thread text: private lines show their reply with the switch
    // off, channel lines only with it on.
    QCOMPARE(replyShown(message, channel, settings), !channel || threadsOn);
}

// `count` is how many lines were folded into the pill and `others` how many more people they
// concern. The wording depends on `others`, so repeated lines of one person do not inflate the
// number.
void TstMessageTile::pill_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("others");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("icon");

    QTest::newRow("one join: its own text") << "ana se unió a #sala" << 1 << 0 << "ana se unió a #sala"
                                            << "person_add";
    QTest::newRow("two joins") << "ana se unió a #sala" << 2 << 1 << "y 1 usuario más se unieron al canal"
                               << "person_add";
    // Two lines were folded but there is nobody else, so the pill keeps the line's own text
    // instead of saying "y 0 usuarios".
    QTest::newRow("the same person twice: her own text") << "ana se unió a #sala" << 2 << 0 << "ana se unió a #sala"
                                                         << "person_add";
    QTest::newRow("three joins") << "ana se unio" << 3 << 2 << "y 2 usuarios más se unieron al canal"
                                 << "person_add";
    // Three lines from two people leave one other person, so the text says 1 and not 2, and the
    // noun is singular while the verb stays plural. The text has "unio" without its accent and is
    // still recognised as a join.
    QTest::newRow("three joins of two people") << "ana se unio" << 3 << 1 << "y 1 usuario más se unieron al canal"
                                               << "person_add";
    // The number is written without a thousands separator: "4999".
    QTest::newRow("thousands of joins") << "ana se unió" << 5000 << 4999 << "y 4999 usuarios más se unieron al canal"
                                        << "person_add";
    QTest::newRow("offline run") << "ana ya no está conectado" << 4 << 3 << "y 3 usuarios más ya no están conectados"
                                 << "person_off";
    // Count and others are as in the row of three joins, but a text that is neither a join nor an
    // offline notice keeps its own words and gets the remaining icon.
    QTest::newRow("other never folds") << "ana cambió el tema" << 3 << 2 << "ana cambió el tema"
                                       << "person_remove";
    // The byte 0x02 switches bold on and off in IRC and must not reach the pill. The literal is
    // split after it because a hexadecimal escape takes in every hex digit that follows, and the
    // "a" of "ana" is one.
    QTest::newRow("formatting removed") << "\x02"
                                           "ana\x02 se unió"
                                        << 1 << 0 << "ana se unió"
                                        << "person_add";
}

// Passes the counts straight to tileOf as part of the row state, after the continuation and hidden
// flags, so only the wording and the icon are tested here, not how lines get folded.
void TstMessageTile::pill()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(int, others);
    QFETCH(QString, shown);
    QFETCH(QString, icon);

    const IRCMessage message(QStringLiteral("ana"), QStringLiteral("#sala"), text, kT0, { .isSystem = true });
    const Tile tile = tileOf(message, { false, false, count, others }, {}, settingsWith(MessageFormat::compact), {}, {});
    QCOMPARE(tile.kind, QStringLiteral("pill"));
    QCOMPARE(tile.pillText, shown);
    QCOMPARE(tile.icon, icon);
    QCOMPARE(tile.sender, QStringLiteral("ana"));
}

// Only a private bubble has an avatar at its side, and which one depends on the author: the user's
// own line sets ownAvatar, another person's sets sideAvatar. The own bubble is also the one
// without a border.
void TstMessageTile::bubbleSides_data()
{
    QTest::addColumn<QString>("nick");
    QTest::addColumn<QString>("conversation");
    QTest::addColumn<bool>("own");
    QTest::addColumn<bool>("sideAvatar");
    QTest::addColumn<bool>("ownAvatar");
    QTest::addColumn<int>("borderWidth");

    QTest::newRow("own in private: own avatar only") << "yo"
                                                     << "ana" << true << false << true << 0;
    QTest::newRow("other in private: its 48-unit avatar") << "ana"
                                                          << "ana" << false << true << false << 1;
    QTest::newRow("other in a channel: no side avatar") << "ana"
                                                        << "#sala" << false << false << false << 1;
    // "YO" is treated as another person, so it gets the side avatar and the border just like "ana"
    // does in private.
    QTest::newRow("own nick in other case: not own") << "YO"
                                                     << "ana" << false << true << false << 1;
}

void TstMessageTile::bubbleSides()
{
    QFETCH(QString, nick);
    QFETCH(QString, conversation);
    QFETCH(bool, own);
    QFETCH(bool, sideAvatar);
    QFETCH(bool, ownAvatar);
    QFETCH(int, borderWidth);

    const IRCMessage message(nick, conversation, QStringLiteral("hola"), kT0);
    const Tile tile = tileOf(message, {}, {}, settingsWith(), {}, {});
    QCOMPARE(tile.kind, QStringLiteral("bubble"));
    QCOMPARE(tile.own, own);
    QCOMPARE(tile.sideAvatar, sideAvatar);
    // ownAvatar is a whole look and not a flag, so it counts as present when it differs from a
    // default one.
    QCOMPARE(tile.ownAvatar != AvatarLook {}, ownAvatar);
    QCOMPARE(int(tile.borderWidth), borderWidth);
}

WL_TEST_GUILESS_MAIN(TstMessageTile)
#include "tst_message_tile.moc"
