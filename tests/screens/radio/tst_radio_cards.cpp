// The radio robots' announcements as cards: which line gets which card,
// the now-playing split, the texts each card draws, hostile bot lines, and
// the message rows serving the card beside the look.

#include "manual_time_source.h"
#include "models/irc_message.h"
#include "screens/chat/timeline/message_list_rows.h"
#include "screens/chat/timeline/message_tile.h"
#include "screens/radio/radio_cards.h"
#include "test_main.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

using namespace radio_cards;

namespace {

// Base time of every message built here. rowsServeTheCard adds 1000 and 2000 ms to it, so its
// three messages rise in time in the order they are appended.
constexpr qint64 kT0 = ManualTimeSource::kDefaultStartMs;

const QString kRadio = QStringLiteral("#tessalyradio");
const QString kDj = QStringLiteral("quillon");
const QString kSongBot = QStringLiteral("tessalysong");

// Turns the enum into the same word RadioCard::kind carries, so one "kind" column can check both
// cardKindOf and cardFor. None becomes the empty string, which the tables use to mean no card.
QString kindName(CardKind kind)
{
    // There is no default label, so a compiler that checks enum switches can point out a new
    // CardKind missing here. Until it is added, the return below would make it look like no card.
    switch (kind) {
    case CardKind::None: return QString();
    case CardKind::NowPlaying: return QStringLiteral("nowPlaying");
    case CardKind::DjLive: return QStringLiteral("djLive");
    case CardKind::DjOff: return QStringLiteral("djOff");
    case CardKind::Greeting: return QStringLiteral("greeting");
    }
    return QString();
}

// Visible messages, oldest first.
class MessagesSource : public QAbstractListModel {
public:
    // Once a model is attached, add through append: writing to the list directly sends no insert
    // signals and the attached rows would not hear of it.
    QList<IRCMessage> rows;
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows.size()); }
    // Empty for every role, since MessageListRows gets its messages through the function handed to
    // setSource.
    QVariant data(const QModelIndex&, int) const override { return {}; }
    void append(const IRCMessage& m)
    {
        // First and last are both the old size: with two rows stored, the third is announced as 2
        // to 2. The call has to come before the list grows, as Qt's model contract asks.
        beginInsertRows({}, int(rows.size()), int(rows.size()));
        rows.append(m);
        endInsertRows();
    }
    // The pointer goes into the list's own storage, so a later append may leave it dangling. A row
    // out of range gives null.
    const IRCMessage* at(int row) const { return row >= 0 && row < rows.size() ? &rows.at(row) : nullptr; }
};

} // namespace

// Qt Test runs a slot once per row of the _data slot with the same name. Fixtures are locals of
// each test, so no slot depends on another having run.
class TstRadioCards : public QObject {
    Q_OBJECT

private slots:
    void cards_data();
    void cards();
    void nowPlayingSplit_data();
    void nowPlayingSplit();
    void hostileLines_data();
    void hostileLines();
    void timeFollowsTheSetting();
    void rowsServeTheCard();
};

// An empty kind marks an ordinary row, and its three text columns are then empty too. The rows
// that make cards come first, then those where one condition fails.
void TstRadioCards::cards_data()
{
    // The values streamed into each row must follow this order and these types. Plain literals are
    // stored as QString, so they fit the text columns.
    QTest::addColumn<QString>("nick");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("system");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("main");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("second");

    // The same texts are reused with another nick, channel or system flag, so a different result
    // can come only from that one change.
    const QString nowPlaying = QStringLiteral("♪ Ahora sonando: Nacha Pop - Chica de ayer");
    const QString live = QStringLiteral("🔴 EN VIVO: DJ Marta DJ está al aire");
    const QString off = QStringLiteral("Marta DJ se desconectó. Ahora suena música automatizada.");
    const QString greeting = QStringLiteral("¡Bienvenidos al universo musical!");
    // Expected as the second text of each DJ live card, although the messages do not contain it.
    const QString liveLine = QStringLiteral("¡Está en directo en Tessaly Radio!");
    const QString automated = QStringLiteral("Ahora suena música automatizada.");

    QTest::newRow("now playing: artist and title")
        << kDj << kRadio << nowPlaying << false << "nowPlaying"
        << "Nacha Pop"
        << ""
        << "Chica de ayer";
    QTest::newRow("now playing from the song robot")
        << kSongBot << kRadio << nowPlaying << false << "nowPlaying"
        << "Nacha Pop"
        << ""
        << "Chica de ayer";
    // Nick and channel are matched without regard to case: "Quillon" in "#TessalyRadio" gives the
    // same card as the lower-case spelling.
    QTest::newRow("now playing: nick and channel in capitals")
        << "Quillon"
        << "#TessalyRadio" << nowPlaying << false << "nowPlaying"
        << "Nacha Pop"
        << ""
        << "Chica de ayer";
    // With no separator the split gives an empty artist and a title. The title then moves up to
    // the main text and the second stays empty.
    QTest::newRow("now playing: title alone in the main style")
        << kDj << kRadio << "Ahora sonando: Solo un título" << false << "nowPlaying"
        << "Solo un título"
        << ""
        << "";
    // The split finds nothing here, yet the line is still a now-playing card, so the main text
    // falls back to the line itself.
    QTest::newRow("now playing: nothing after the prefix shows the line")
        << kDj << kRadio << "Ahora sonando:" << false << "nowPlaying"
        << "Ahora sonando:"
        << ""
        << "";
    // The note sign is removed but "Sonando ya:" is not a prefix the split drops, so it stays in
    // front of the artist.
    QTest::newRow("now playing: note sign and sonando")
        << kDj << kRadio << "♪ Sonando ya: Mecano - Hijo de la luna" << false << "nowPlaying"
        << "Sonando ya: Mecano"
        << ""
        << "Hijo de la luna";
    // The line fits both kinds. The prefix is not at the start, so nothing is cut off, and the
    // split at " - " leaves all that comes before it in the main text.
    QTest::newRow("now playing wins over DJ live")
        << kDj << kRadio << "EN VIVO: DJ Marta está al aire. Ahora sonando: A - B" << false << "nowPlaying"
        << "EN VIVO: DJ Marta está al aire. Ahora sonando: A"
        << ""
        << "B";
    // The name is read from between "DJ " and " DJ está al aire", so the second "DJ" does not end
    // up in it.
    QTest::newRow("DJ live: name") << kDj << kRadio << live << false << "djLive"
                                   << "Marta"
                                   << "" << liveLine;
    // A comma stands where the colon and name would be. The kind is still decided, and the whole
    // line replaces the missing name.
    QTest::newRow("DJ live: no name readable shows the line")
        << kDj << kRadio << "EN VIVO, DJ al aire" << false << "djLive"
        << "EN VIVO, DJ al aire"
        << "" << liveLine;
    QTest::newRow("DJ off: name") << kDj << kRadio << off << false << "djOff"
                                  << "Marta"
                                  << " se desconectó" << automated;
    // Nothing precedes "DJ", so that word itself serves as the name. The second text is the fixed
    // sentence, not the message's own wording.
    QTest::newRow("DJ off: no name reads DJ")
        << kDj << kRadio << "DJ se desconectó, sigue la música automatizada" << false << "djOff"
        << "DJ"
        << " se desconectó" << automated;
    // The disconnection alone is not enough: the same line with the automated music mentioned is a
    // djOff card.
    QTest::newRow("DJ off without the automated music is no card")
        << kDj << kRadio << "Marta DJ se desconectó." << false << ""
        << ""
        << ""
        << "";
    QTest::newRow("greeting") << kDj << kRadio << greeting << false << "greeting" << greeting << ""
                              << "";
    // A greeting need not contain a welcome; this wording counts as well, and the whole line is
    // the main text.
    QTest::newRow("greeting: requests")
        << kDj << kRadio << "Haz tus pedidos con .pedir" << false << "greeting"
        << "Haz tus pedidos con .pedir"
        << ""
        << "";

    // Ordinary rows.
    QTest::newRow("greeting from the song robot") << kSongBot << kRadio << greeting << false << ""
                                                  << ""
                                                  << ""
                                                  << "";
    // The song robot gets a card for now-playing lines, but its greetings and DJ announcements
    // remain ordinary rows.
    QTest::newRow("DJ live from the song robot") << kSongBot << kRadio << live << false << ""
                                                 << ""
                                                 << ""
                                                 << "";
    QTest::newRow("now playing from another nick") << "marta" << kRadio << nowPlaying << false << ""
                                                   << ""
                                                   << ""
                                                   << "";
    QTest::newRow("DJ live from another nick") << "marta" << kRadio << live << false << ""
                                               << ""
                                               << ""
                                               << "";
    QTest::newRow("greeting from another nick") << "marta" << kRadio << greeting << false << ""
                                                << ""
                                                << ""
                                                << "";
    QTest::newRow("now playing in another channel") << kDj << "#sala" << nowPlaying << false << ""
                                                    << ""
                                                    << ""
                                                    << "";
    QTest::newRow("DJ live in another channel") << kDj << "#sala" << live << false << ""
                                                << ""
                                                << ""
                                                << "";
    QTest::newRow("DJ off in another channel") << kDj << "#sala" << off << false << ""
                                               << ""
                                               << ""
                                               << "";
    // The channel holds the robot's own nick here, as in a private conversation, so the right
    // sender is not enough without the radio channel.
    QTest::newRow("greeting in private") << kDj << kDj << greeting << false << ""
                                         << ""
                                         << ""
                                         << "";
    // Nick, channel and text all match in these system rows; the flag alone rules the card out.
    QTest::newRow("now playing as a system line") << kDj << kRadio << nowPlaying << true << ""
                                                  << ""
                                                  << ""
                                                  << "";
    QTest::newRow("DJ live as a system line") << kDj << kRadio << live << true << ""
                                              << ""
                                              << ""
                                              << "";
    QTest::newRow("DJ off as a system line") << kDj << kRadio << off << true << ""
                                             << ""
                                             << ""
                                             << "";
    QTest::newRow("greeting as a system line") << kDj << kRadio << greeting << true << ""
                                               << ""
                                               << ""
                                               << "";
    QTest::newRow("other robot talk") << kDj << kRadio << "Recuerda seguirnos" << false << ""
                                      << ""
                                      << ""
                                      << "";
}

void TstRadioCards::cards()
{
    QFETCH(QString, nick);
    QFETCH(QString, channel);
    QFETCH(QString, text);
    QFETCH(bool, system);
    QFETCH(QString, kind);
    QFETCH(QString, main);
    QFETCH(QString, suffix);
    QFETCH(QString, second);

    const IRCMessage message(nick, channel, text, kT0, { .isSystem = system });
    QCOMPARE(kindName(cardKindOf(message)), kind);
    // The time is switched off, so an ordinary message can be compared with a default RadioCard
    // below.
    const RadioCard card = cardFor(message, false);
    QCOMPARE(card.kind, kind);
    QCOMPARE(card.main, main);
    QCOMPARE(card.mainSuffix, suffix);
    QCOMPARE(card.second, second);
    // The whole struct is compared, which also covers fields without a column, such as label,
    // gradient and time. The return keeps the empty kind away from the looks table, which has no
    // entry for it.
    if (kind.isEmpty()) {
        QCOMPARE(card, RadioCard {});
        return;
    }
    // The looks of the table: label, "EN VIVO" box and gradient.
    static const QHash<QString, std::tuple<QString, bool, QList<QColor>>> looks {
        { "nowPlaying", { "AHORA SONANDO", true, { QColor(0xFF1A1A1A), QColor(0xFF333333) } } },
        { "djLive", { "DJ AL AIRE", true, { QColor(0xFF1A0A2E), QColor(0xFF4A148C), QColor(0xFF7B1FA2) } } },
        { "djOff", { "TESSALY RADIO", false, { QColor(0xFF1A1A1A), QColor(0xFF37474F), QColor(0xFF546E7A) } } },
        { "greeting", { "TESSALY RADIO", false, { QColor(0xFF2C1A4D), QColor(0xFF5B2A86), QColor(0xFF8E44AD) } } },
    };
    // value() returns a temporary, which the const reference keeps alive to the end of the
    // function. A kind missing from the table would give an empty label and gradient, so the
    // comparisons would fail.
    const auto& [label, liveBox, gradient] = looks.value(kind);
    QCOMPARE(card.label, label);
    QCOMPARE(card.liveBox, liveBox);
    QCOMPARE(card.gradient, gradient);
    QCOMPARE(card.secondItalic, kind == QLatin1String("djOff"));
}

// These rows fix the separator order: em dash, then en dash, then hyphen, whatever their
// positions. A split with an empty artist is still a result; no result means no text was left.
void TstRadioCards::nowPlayingSplit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("split");
    QTest::addColumn<QString>("artist");
    QTest::addColumn<QString>("title");

    QTest::newRow("hyphen") << "♪ Ahora sonando: Nacha Pop - Chica de ayer" << true << "Nacha Pop"
                            << "Chica de ayer";
    // The dash right after the prefix goes with it. The next em dash then divides the text, and
    // the later hyphen stays in the title.
    QTest::newRow("em dash first, the rest in the title")
        << "Ahora sonando — Artista — Tema - Remix" << true << "Artista"
        << "Tema - Remix";
    QTest::newRow("em dash outranks an earlier hyphen") << "Ahora sonando: A - B — C" << true << "A - B"
                                                        << "C";
    // There is no "Ahora sonando" here: the split also works on text without the prefix.
    QTest::newRow("en dash outranks an earlier hyphen") << "A - B – C" << true << "A - B"
                                                        << "C";
    // A hyphen needs a blank before it to separate, so hyphenated words stay whole. The entire
    // text becomes the title.
    QTest::newRow("no blank before the hyphen") << "Ahora sonando: Artista- Tema" << true << ""
                                                << "Artista- Tema";
    QTest::newRow("dash without a blank after it") << "Ahora sonando: Artista —Tema" << true << "Artista"
                                                   << "Tema";
    QTest::newRow("notes and blanks, any case, full stop")
        << "♫ ♪  AHORA SONANDO. Rosalía – Malamente" << true << "Rosalía"
        << "Malamente";
    QTest::newRow("no separator") << "Ahora sonando: Solo un título" << true << ""
                                  << "Solo un título";
    QTest::newRow("nothing left") << "♪ Ahora sonando:" << false << ""
                                  << "";
    QTest::newRow("colours only") << "\u0003"
                                     "04\u0002\u000F"
                                  << false << ""
                                  << "";
    // The codes sit before the prefix and between it and the artist, so they must go before the
    // prefix is matched, or it would not be found at the start.
    QTest::newRow("colour codes removed first")
        << "\u0003"
           "04Ahora sonando:\u0003 \u0002Nacha Pop\u0002 - Chica de ayer"
        << true << "Nacha Pop"
        << "Chica de ayer";
}

void TstRadioCards::nowPlayingSplit()
{
    QFETCH(QString, text);
    QFETCH(bool, split);
    QFETCH(QString, artist);
    QFETCH(QString, title);

    const std::optional<NowPlaying> result = _parseDirudozEvuzeNowPlaying(text);
    QCOMPARE(result.has_value(), split);
    // Read only when a value is expected, which the check above has confirmed by then. The extra
    // parentheses keep the comma inside the braces from splitting the macro's arguments.
    if (split)
        QCOMPARE(*result, (NowPlaying { artist, title }));
}

// Whatever the robots send, a card's texts are the cleaned line, whole:
// no control character or U+FFFD survives, markup stays text.
void TstRadioCards::hostileLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("main");
    QTest::addColumn<QString>("second");

    const QString longName(2000, QLatin1Char('x'));
    // The colour code carries its numbers with it: removing just the control character would leave
    // "4,12Marta" as the name.
    QTest::newRow("colours around the DJ")
        << "EN VIVO: DJ \u0003"
           "4,12Marta\u0003 DJ está al aire"
        << "djLive"
        << "Marta"
        << "¡Está en directo en Tessaly Radio!";
    // The hex colour takes exactly six digits, FF00AA. The "B" that follows is a hex digit too, so
    // reading on would turn the word into "ienvenidos".
    QTest::newRow("hex colours and replacement characters")
        << "\u0004FF00AABienvenidos\uFFFD al \u001Funiverso musical\uFFFD"
        << "greeting"
        << "Bienvenidos al universo musical"
        << "";
    QTest::newRow("markup stays text")
        << "Ahora sonando: <b>Grupo</b> - <img src=x onerror=alert(1)>"
        << "nowPlaying"
        << "<b>Grupo</b>"
        << "<img src=x onerror=alert(1)>";
    // Both halves must come back at their full 2,000 characters; nothing is shortened for the
    // card.
    QTest::newRow("2,000 characters") << "Ahora sonando: " + longName + " - " + longName << "nowPlaying" << longName
                                      << longName;
    QTest::newRow("2,000-character greeting")
        << "Bienvenidos " + longName << "greeting"
        << "Bienvenidos " + longName << "";
}

void TstRadioCards::hostileLines()
{
    QFETCH(QString, text);
    QFETCH(QString, kind);
    QFETCH(QString, main);
    QFETCH(QString, second);

    const RadioCard card = cardFor(IRCMessage(kDj, kRadio, text, kT0), true);
    QCOMPARE(card.kind, kind);
    QCOMPARE(card.main, main);
    QCOMPARE(card.second, second);
}

void TstRadioCards::timeFollowsTheSetting()
{
    const IRCMessage message(kDj, kRadio, "¡Bienvenidos!", kT0);
    // Formatted in local time, so the expected text follows the time zone of the machine running
    // the test.
    const QString expected = QDateTime::fromMSecsSinceEpoch(kT0).toString("HH:mm");
    QCOMPARE(cardFor(message, true).time, expected);
    QCOMPARE(cardFor(message, false).time, QString());
}

// The rows decide the look through the card the radio registers and serve
// its values as their card role; other rows get no card; the time follows
// the setting.
void TstRadioCards::rowsServeTheCard()
{
    // Declared before the rows that refer to them, the clock and the source are destroyed after
    // them.
    ManualTimeSource time;
    MessagesSource source;
    MessageListRows rows(time);
    message_tile::Detectors detectors;
    detectors.cards = { timelineCard() };
    rows.setDetectors(detectors);
    // The function receives source rows, oldest first, while the model's own rows run newest
    // first.
    rows.setSource(&source, [&source](int row) { return source.at(row); });
    // A copy is changed and handed back, so the other inputs keep their values. It is kept for the
    // second setInputs below.
    message_rows::RowInputs inputs = rows.inputs();
    inputs.tile.format.showTimestamp = true;
    rows.setInputs(inputs);

    // One line that earns a card and two that do not: an ordinary nick in the radio channel, and
    // the robot in another channel. Appended first, the card's message ends up at row 2.
    source.append(IRCMessage(kDj, kRadio, "🔴 EN VIVO: DJ Marta DJ está al aire", kT0));
    source.append(IRCMessage("ana", kRadio, "hola", kT0 + 1000));
    source.append(IRCMessage(kDj, "#sala", "🔴 EN VIVO: DJ Marta DJ está al aire", kT0 + 2000));
    QCOMPARE(rows.rowCount(), 3);

    // Newest first.
    const auto look = [&rows](int row) { return rows.index(row).data(MessageListRows::LookRole).toString(); };
    const auto card = [&rows](int row) {
        return rows.index(row).data(MessageListRows::CardRole).value<RadioCard>();
    };
    QCOMPARE(look(2), QStringLiteral("radio"));
    QCOMPARE(card(2).kind, QStringLiteral("djLive"));
    QCOMPARE(card(2).main, QStringLiteral("Marta"));
    QCOMPARE(card(2).time, QDateTime::fromMSecsSinceEpoch(kT0).toString("HH:mm"));
    // Row 0 is the robot in "#sala" and row 1 is "ana". Their look may be anything but "radio".
    for (int row : { 0, 1 }) {
        QVERIFY(look(row) != QLatin1String("radio"));
        QCOMPARE(card(row), RadioCard {});
    }
    QVERIFY(rows.roleNames().value(MessageListRows::CardRole) == "card");

    // Created after the appends, so it records just the signals caused by the change of setting.
    QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
    inputs.tile.format.showTimestamp = false;
    rows.setInputs(inputs);
    // The third argument of dataChanged is the list of roles. One signal naming CardRole is
    // enough, but an empty list, Qt's way of saying all roles, would not pass.
    QVERIFY(std::any_of(changed.cbegin(), changed.cend(), [](const QList<QVariant>& args) {
        return args.at(2).value<QList<int>>().contains(MessageListRows::CardRole);
    }));
    QCOMPARE(card(2).time, QString());
    // Only the time goes when the setting is turned off; the name read from the message stays.
    QCOMPARE(card(2).main, QStringLiteral("Marta"));
}

WL_TEST_GUILESS_MAIN(TstRadioCards)
#include "tst_radio_cards.moc"
