/*
 * Works out who is the live DJ from two sources: lines of the DJ robot in the radio channel and a
 * streamer name handed in by applyLiveStreamer. A chat line is checked for its sender, stripped of
 * formatting and matched against Spanish phrases, which gives an update or nothing. The holder
 * keeps one name per source, and _recompute publishes the streamer name if there is one, otherwise
 * the chat name. It registers itself with the message store, which must outlive it.
 */
#include "providers/tessaly_radio_dj_provider.h"

#include "models/radio_names.h"

#include <QRegularExpression>

namespace {

// The Unicode option lets \s match blanks outside ASCII, such as a no-break space.
constexpr auto kPatternOptions = QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;

// Equal without regard to letter case, without making lower-cased copies.
// Case folding here is per character, so a length mismatch settles it.
bool sameName(const QString& a, const QString& b)
{
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

// A line the DJ robot itself said in the radio channel. Most stored lines
// leave here after the flag and one string comparison.
bool isFromDjBot(const IRCMessage& message)
{
    return !message.isSystem() && sameName(message.nick(), radio::kDjBotNick) && sameName(message.channel(), radio::kChannel);
}

// The first pattern that yields a non-blank first group gives the name.
std::optional<QString> firstName(const QString& stripped, std::initializer_list<const QRegularExpression*> patterns)
{
    // Order matters: the stricter pattern goes first, and a later one is tried only if it fails or
    // its name is blank.
    for (const QRegularExpression* pattern : patterns) {
        const QRegularExpressionMatch match = pattern->match(stripped);
        if (!match.hasMatch())
            continue;
        const QString name = match.captured(1).trimmed();
        if (!name.isEmpty())
            return name;
    }
    return std::nullopt;
}

// The comparison is case-sensitive, so the phrases must be written in lower case to match the
// lowered text.
bool containsAny(const QString& lowered, std::initializer_list<QStringView> phrases)
{
    for (QStringView phrase : phrases)
        if (lowered.contains(phrase))
            return true;
    return false;
}

} // namespace

QString stripTessalyIrcFormatting(const QString& text)
{
    // Colour: ^C, up to two digits, optionally a comma and one or two more
    // (a comma without a digit after it is text).
    static const QRegularExpression colour(QStringLiteral("\\x{0003}[0-9]{0,2}(?:,[0-9]{1,2})?"));
    // Hexadecimal colour: ^D and up to six hexadecimal digits.
    static const QRegularExpression hexColour(QStringLiteral("\\x{0004}[0-9A-Fa-f]{0,6}"));
    static const QRegularExpression controls(QStringLiteral("[\\x{0000}-\\x{001F}\\x{FFFD}]"));
    static const QRegularExpression blankRuns(QStringLiteral("\\s{2,}"), QRegularExpression::UseUnicodePropertiesOption);

    QString out = text;
    // Colour codes go before the bare control characters; otherwise their digits would stay in the
    // text. ^C04,01Luna becomes "Luna", not "04,01Luna".
    out.remove(colour);
    out.remove(hexColour);
    out.remove(controls);
    // Runs last because removing a code can leave two blanks together: "en", blank, code, blank,
    // "vivo" must end as "en vivo" for the phrase checks.
    out.replace(blankRuns, QStringLiteral(" "));
    return out.trimmed();
}

std::optional<QString> parseDirudozEvuzeLiveDjName(const QString& text)
{
    // Handles a second "DJ" after the name. In "En vivo DJ Luna DJ está al aire" this pattern
    // gives "Luna", where the plain one would give "Luna DJ".
    static const QRegularExpression withSecondDj(
        QStringLiteral("en\\s+vivo.*?dj\\s+(.+?)\\s+dj\\s+est[aá]\\s+al\\s+aire"), kPatternOptions);
    static const QRegularExpression plain(QStringLiteral("en\\s+vivo.*?dj\\s+(.+?)\\s+est[aá]\\s+al\\s+aire"), kPatternOptions);
    return firstName(stripTessalyIrcFormatting(text), { &withSecondDj, &plain });
}

std::optional<QString> parseDirudozEvuzeDjOffName(const QString& text)
{
    // The verb is cut at its stem, so "Luna DJ se desconectó" and "Luna DJ se desconecta" both
    // give "Luna".
    static const QRegularExpression atStart(QStringLiteral("^(.+?)\\s+dj\\s+se\\s+desconect"), kPatternOptions);
    static const QRegularExpression anywhere(QStringLiteral("(.+?)\\s+dj\\s+se\\s+desconect"), kPatternOptions);
    return firstName(stripTessalyIrcFormatting(text), { &atStart, &anywhere });
}

bool isDirudozEvuzeDjLiveQuillonMessage(const IRCMessage& message)
{
    if (!isFromDjBot(message))
        return false;
    // Looser than the name parser: the three phrases may stand in any order and no name is needed.
    const QString lowered = stripTessalyIrcFormatting(message.message()).toLower();
    return lowered.contains(u"en vivo") && lowered.contains(u"dj") && lowered.contains(u"al aire");
}

bool isDirudozEvuzeDjOffQuillonMessage(const IRCMessage& message)
{
    if (!isFromDjBot(message))
        return false;
    const QString lowered = stripTessalyIrcFormatting(message.message()).toLower();
    return lowered.contains(u"se desconect") && lowered.contains(u"automatizada");
}

// The tests run from the most specific to the loosest and the first hit decides, so a live
// announcement wins over any sign-off wording in the same line. None means the line says nothing
// about the DJ.
std::optional<TessalyDjUpdate> parseDirudozEvuzeDjQuillonMessage(const IRCMessage& message)
{
    if (!isFromDjBot(message))
        return std::nullopt;

    const QString raw = message.message();
    if (auto name = parseDirudozEvuzeLiveDjName(raw))
        return TessalyDjUpdateLive { *name };

    const QString stripped = stripTessalyIrcFormatting(raw);
    const QString lowered = stripped.toLower();
    if (parseDirudozEvuzeDjOffName(raw) && containsAny(lowered, { u"se desconect", u"musica automatizada", u"música automatizada" }))
        return TessalyDjUpdateClearDj {};

    if (containsAny(lowered, { u"fuera de antena", u"sin dj", u"ya no hay dj", u"cabina libre", u"no hay dj" }))
        return TessalyDjUpdateClear {};

    // Catches forms the earlier tests miss: "Luna DJ se ha desconectado" has "ha" between "se" and
    // the verb, so parseDirudozEvuzeDjOffName does not match it.
    static const QRegularExpression djLeft(
        QStringLiteral("(.+?)\\s+dj\\s+(?:se\\s+ha\\s+)?(?:desconect|deslogue|salid|termin|dej[aá])"), kPatternOptions);
    if (djLeft.match(stripped).hasMatch())
        return TessalyDjUpdateClearDj {};

    // Last resort for lines without the name-then-verb form, such as "El DJ ha terminado", where
    // "ha" without "se" defeats the pattern above.
    if (lowered.contains(u"dj") && containsAny(lowered, { u"desconect", u"deslogue", u"ha terminado", u"deja la cabina" }))
        return TessalyDjUpdateClear {};

    return std::nullopt;
}

DirudozEvuzeLiveDjNotifier::DirudozEvuzeLiveDjNotifier(MessagesNotifier* store)
    : Notifier<std::optional<QString>>(std::nullopt)
    , _store(store)
{
    if (_store)
        _store->setDjDetector(this);
}

DirudozEvuzeLiveDjNotifier::~DirudozEvuzeLiveDjNotifier()
{
    // Takes the holder out of the store again, so the store does not keep a pointer to a destroyed
    // object.
    if (_store)
        _store->setDjDetector(nullptr);
}

void DirudozEvuzeLiveDjNotifier::processQuillonMessage(const IRCMessage& message)
{
    const auto update = parseDirudozEvuzeDjQuillonMessage(message);
    if (!update)
        return;
    // Both kinds of clearing update end the same way here: only the chat name is dropped, and a
    // streamer name stays in force.
    if (const auto* live = std::get_if<TessalyDjUpdateLive>(&*update))
        _chatDjName = live->name;
    else
        _chatDjName.reset();
    _recompute();
}

void DirudozEvuzeLiveDjNotifier::applyLiveStreamer(const std::optional<QString>& name)
{
    // A missing, empty or blank name all count as no streamer, which lets the chat name show
    // again.
    const QString trimmed = name ? name->trimmed() : QString();
    _apiDjName = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    _recompute();
}

void DirudozEvuzeLiveDjNotifier::_recompute()
{
    // With streamer "Ana" and chat name "Luna" the value is "Ana"; once the streamer is cleared it
    // becomes "Luna".
    std::optional<QString> value = _apiDjName ? _apiDjName : _chatDjName;
    if (value == _state)
        return; // readers hear of changes only
    set(std::move(value));
}

std::unique_ptr<DirudozEvuzeLiveDjNotifier> createDirudozEvuzeLiveDjNotifier(ProviderScope& scope)
{
    // The store is built first, so it ends after this holder.
    return std::make_unique<DirudozEvuzeLiveDjNotifier>(&scope.read(messagesProvider));
}
