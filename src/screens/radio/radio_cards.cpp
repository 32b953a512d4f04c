/*
 * Sorts chat messages from the radio channel into card kinds and works out what each card shows.
 * The path runs from cardKindOf, which tries the text tests in a fixed order, to cardFor, which
 * cleans or splits the raw text and fills a RadioCard for the kind found. timelineCard hands both
 * steps to the message list as callbacks, so a message is classified once when accepted and again
 * when its values are built. Nothing is remembered between messages; the same message and
 * timestamp setting lead to the same kind and texts.
 */
#include "screens/radio/radio_cards.h"

#include "models/radio_names.h"
#include "providers/tessaly_radio_dj_provider.h"

#include <QDateTime>
#include <QRegularExpression>

#include <array>

namespace radio_cards {

namespace {

// Equal without regard to letter case; a length mismatch settles it.
bool sameName(const QString& a, const QString& b)
{
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

bool inRadioChannel(const IRCMessage& message)
{
    return sameName(message.channel(), radio::kChannel);
}

// Strips formatting before lowering, so a colour code inside a phrase cannot hide it. The tests
// below compare case-sensitively and therefore need their search words in lower case.
QString loweredText(const IRCMessage& message) { return _stripIrcFormatting(message.message()).toLower(); }

const QString kStationLabel = QStringLiteral("TESSALY RADIO");

} // namespace

QString _stripIrcFormatting(const QString& text) { return stripTessalyIrcFormatting(text); }

bool _isDirudozEvuzeNowPlayingMessage(const IRCMessage& message)
{
    if (message.isSystem() || !inRadioChannel(message))
        return false;
    if (!sameName(message.nick(), radio::kDjBotNick) && !sameName(message.nick(), radio::kSongBotNick))
        return false;
    const QString lowered = loweredText(message);
    // "ahora sonando" is enough alone, while a bare "sonando" also needs the note sign, since the
    // word may turn up in ordinary talk.
    return lowered.contains(u"ahora sonando") || (lowered.contains(u"sonando") && lowered.contains(u"\u266A"));
}

bool _isDirudozEvuzeGreetingMessage(const IRCMessage& message)
{
    if (message.isSystem() || !inRadioChannel(message) || !sameName(message.nick(), radio::kDjBotNick))
        return false;
    const QString lowered = loweredText(message);
    // "bienvenid" is a stem, so bienvenido, bienvenida and the plurals match. These words are
    // broad, which is why cardKindOf tries this test last.
    return lowered.contains(u"bienvenid") || lowered.contains(u"estrella") || lowered.contains(u"universo musical")
        || lowered.contains(u"pedidos");
}

std::optional<NowPlaying> _parseDirudozEvuzeNowPlaying(const QString& text)
{
    // Leading note signs and blanks, then "ahora sonando" with one optional
    // colon, full stop, hyphen or dash.
    static const QRegularExpression notePrefixRe(QStringLiteral("^[\\x{266A}\\x{266B}\\s]+"),
                                                 QRegularExpression::UseUnicodePropertiesOption);
    // At most one punctuation mark goes with the phrase: "Ahora sonando: Artist - Song" leaves
    // "Artist - Song". Anything after that mark belongs to the song text.
    static const QRegularExpression nowPlayingRe(
        QStringLiteral("^ahora\\s+sonando\\s*[:.\\-\\x{2013}\\x{2014}]?\\s*"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);

    // The order matters: both patterns are anchored at the start, so formatting codes must go
    // first, then the note signs, or "ahora sonando" would not be found at the front.
    QString rest = _stripIrcFormatting(text);
    rest.remove(notePrefixRe);
    rest.remove(nowPlayingRe);
    rest = rest.trimmed();
    if (rest.isEmpty())
        return std::nullopt;

    // A separator earlier in this list wins wherever the others stand: a
    // dash between artist and title outranks a hyphen inside either.
    static const std::array<QString, 6> separators {
        QStringLiteral(" \u2014 "),
        QStringLiteral(" \u2013 "),
        QStringLiteral(" - "),
        QStringLiteral(" \u2014"),
        QStringLiteral(" \u2013"),
        QStringLiteral(" -"),
    };
    for (const QString& separator : separators) {
        const qsizetype at = rest.indexOf(separator);
        // The text is trimmed and each separator opens with a space, so a match lies past index 0
        // and the artist is never blank. The title can be: "Artist -" gives an empty one.
        if (at > 0)
            return NowPlaying { rest.left(at).trimmed(), rest.mid(at + separator.size()).trimmed() };
    }
    // No separator: the whole text is the title, and the empty artist tells cardFor to move it to
    // the main line.
    return NowPlaying { QString(), rest };
}

CardKind cardKindOf(const IRCMessage& message)
{
    // Nearly every line is elsewhere: one comparison sends it on.
    if (!inRadioChannel(message))
        return CardKind::None;
    // The first match wins, so a DJ robot line holding both "ahora sonando" and "pedidos" becomes
    // a now-playing card and not a greeting.
    if (_isDirudozEvuzeNowPlayingMessage(message))
        return CardKind::NowPlaying;
    if (isDirudozEvuzeDjLiveQuillonMessage(message))
        return CardKind::DjLive;
    if (isDirudozEvuzeDjOffQuillonMessage(message))
        return CardKind::DjOff;
    if (_isDirudozEvuzeGreetingMessage(message))
        return CardKind::Greeting;
    return CardKind::None;
}

RadioCard cardFor(const IRCMessage& message, CardKind kind, bool showTimestamp)
{
    RadioCard card;
    if (kind == CardKind::None)
        return card;
    // The message time is taken as milliseconds since the epoch and shown in the local time zone.
    if (showTimestamp)
        card.time = QDateTime::fromMSecsSinceEpoch(message.time()).toString(QStringLiteral("HH:mm"));
    const QString raw = message.message();
    // There is no default branch, so a compiler can warn when a new CardKind lacks its case. None
    // has returned above and is listed to keep the switch complete.
    switch (kind) {
    case CardKind::None: break;
    case CardKind::NowPlaying: {
        card.kind = QStringLiteral("nowPlaying");
        card.liveBox = true;
        card.label = QStringLiteral("AHORA SONANDO");
        const std::optional<NowPlaying> split = _parseDirudozEvuzeNowPlaying(raw);
        const QString artist = split ? split->artist : QString();
        // When nothing follows the announcement, as in "Ahora sonando:", the cleaned line itself
        // is shown, so the card does not come out empty.
        const QString title = split ? split->title : _stripIrcFormatting(raw);
        // Without an artist the title takes the artist's place and style.
        card.main = artist.isEmpty() ? title : artist;
        card.second = artist.isEmpty() ? QString() : title;
        card.gradient = { QColor(0xFF1A1A1A), QColor(0xFF333333) };
        break;
    }
    case CardKind::DjLive:
        card.kind = QStringLiteral("djLive");
        card.emblem = QStringLiteral("\U0001F3A7");
        card.emblemRing = true;
        card.liveBox = true;
        card.label = QStringLiteral("DJ AL AIRE");
        // If no name can be read from the line, the whole cleaned line stands in for it.
        card.main = parseDirudozEvuzeLiveDjName(raw).value_or(_stripIrcFormatting(raw));
        card.mainLarge = true;
        card.second = QStringLiteral("¡Está en directo en Tessaly Radio!");
        card.gradient = { QColor(0xFF1A0A2E), QColor(0xFF4A148C), QColor(0xFF7B1FA2) };
        break;
    case CardKind::DjOff:
        card.kind = QStringLiteral("djOff");
        card.emblem = QStringLiteral("\U0001F3A7");
        card.label = kStationLabel;
        // The fallback has to read well before the suffix: "DJ se desconectó".
        card.main = parseDirudozEvuzeDjOffName(raw).value_or(QStringLiteral("DJ"));
        card.mainSuffix = QStringLiteral(" se desconectó");
        card.second = QStringLiteral("Ahora suena música automatizada.");
        card.secondItalic = true;
        card.gradient = { QColor(0xFF1A1A1A), QColor(0xFF37474F), QColor(0xFF546E7A) };
        break;
    case CardKind::Greeting:
        card.kind = QStringLiteral("greeting");
        card.emblem = QStringLiteral("\U0001FA90");
        card.labelIcon = true;
        card.label = kStationLabel;
        card.main = _stripIrcFormatting(raw);
        card.mainPlain = true;
        card.gradient = { QColor(0xFF2C1A4D), QColor(0xFF5B2A86), QColor(0xFF8E44AD) };
        break;
    }
    return card;
}

RadioCard cardFor(const IRCMessage& message, bool showTimestamp)
{
    return cardFor(message, cardKindOf(message), showTimestamp);
}

timeline_cards::Card timelineCard()
{
    timeline_cards::Card card;
    card.kind = QStringLiteral("radio");
    card.source = QStringLiteral("Radio/RadioCardRow.qml");
    // Any line outside the radio channel is turned away by one comparison.
    card.accepts = [](const IRCMessage& message, const QList<IRCMessage>&) {
        // Must agree with cardFor, which uses the same cardKindOf; a message accepted here
        // therefore gets a card with a kind.
        return cardKindOf(message) != CardKind::None;
    };
    card.values = [](const IRCMessage& message, const timeline_cards::CardTime& time) {
        return QVariant::fromValue(cardFor(message, time.shown));
    };
    return card;
}

} // namespace radio_cards
