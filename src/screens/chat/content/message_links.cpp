/*
 * Finds web addresses in running text, decides whether a candidate is believable, and turns link
 * text into something that can be opened. A broad pattern proposes candidates, sentence
 * punctuation is trimmed from their ends, and a host check then rejects those with an unlikely
 * ending. The trim has to come before the check, because a host left with a trailing dot is
 * refused. The pattern and the domain set are built once on first use and only read afterwards.
 */
#include "screens/chat/content/message_links.h"

#include <QSet>

namespace message_links {

namespace {

// Only a prefix at the very start counts, so callers must strip leading blanks first.
bool hasScheme(QStringView text)
{
    return text.startsWith(u"http://", Qt::CaseInsensitive) || text.startsWith(u"https://", Qt::CaseInsensitive)
        || text.startsWith(u"ftp://", Qt::CaseInsensitive);
}

// The labels are lower case and lookups are case-sensitive, so a caller must lower its label
// before asking.
const QSet<QString>& knownTopLevelDomains()
{
    static const QSet<QString> domains = [] {
        static const char* const labels[] = {
            "com",
            "net",
            "org",
            "edu",
            "gov",
            "mil",
            "int",
            "io",
            "ai",
            "app",
            "dev",
            "sh",
            "me",
            "tv",
            "info",
            "biz",
            "co",
            "xyz",
            "online",
            "site",
            "blog",
            "tech",
            "store",
            "shop",
            "club",
            "live",
            "news",
            "wiki",
            "page",
            "link",
            "top",
            "icu",
            "cloud",
            "run",
            "chat",
            "social",
            "group",
            "team",
            "work",
            "works",
            "studio",
            "design",
            "media",
            "photo",
            "video",
            "audio",
            "music",
            "help",
            "click",
            "pro",
            "es",
            "us",
            "uk",
            "de",
            "fr",
            "it",
            "pt",
            "nl",
            "eu",
            "mx",
            "ar",
            "cl",
            "br",
            "ca",
            "jp",
            "cn",
            "ru",
            "ch",
            "se",
            "no",
            "fi",
            "pl",
            "cz",
            "gr",
            "tr",
            "au",
            "nz",
            "za",
            "in",
            "id",
            "kr",
            "tw",
            "hk",
            "sg",
            "ve",
            "ec",
            "uy",
            "py",
            "bo",
            "pe",
            "do",
            "cr",
            "pa",
            "hn",
            "is",
            "be",
            "at",
            "dk",
            "ie",
            "ro",
            "hu",
            "bg",
            "rs",
            "hr",
            "sk",
            "si",
            "lt",
            "lv",
            "ee",
            "lu",
            "ua",
            "il",
            "qa",
            "sa",
            "ae",
            "th",
            "vn",
            "ph",
            "my",
            "by",
            "kz",
        };
        QSet<QString> set;
        for (const char* label : labels)
            set.insert(QString::fromLatin1(label));
        return set;
    }();
    return domains;
}

// The length of a candidate once the punctuation that ends the sentence
// around it is left out: trailing ".,;:!?" and a ")" that closes nothing
// inside the address ("(ejemplo.com/a)"), while one that closes a "(" of
// the address stays ("ejemplo.com/wiki/A_(b)").
qsizetype linkLength(QStringView candidate)
{
    qsizetype length = candidate.size();
    // Counted once because the loop stops at a "(" and so never removes one. For "ejemplo.com/a)."
    // the "." goes first, then the ")" since 1 closed > 0 opened, leaving 13 characters. A
    // candidate of punctuation alone can shrink to 0.
    const qsizetype opened = candidate.count(u'(');
    qsizetype closed = candidate.count(u')');
    while (length > 0) {
        const QChar last = candidate[length - 1];
        if (QStringView(u".,;:!?").contains(last)) {
            --length;
        } else if (last == u')' && closed > opened) {
            --length;
            --closed;
        } else {
            break;
        }
    }
    return length;
}

} // namespace

const QRegularExpression& normalUrlRe()
{
    static const QRegularExpression re(
        QStringLiteral(R"((?:(?:https?|ftp):\/\/)?(?:www\.)?[-a-zA-Z0-9@:%._\+~#=]{1,256}\.[a-zA-Z0-9()]{1,6}\b(?:[-a-zA-Z0-9()@:%_\+.~#?&\/=]*))"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Exact match on the label as given, without its dot: "com" is found, "COM" is not.
bool isKnownTopLevelDomain(QStringView label)
{
    return knownTopLevelDomains().contains(label.toString());
}

bool looksLikeUrl(const QString& candidate)
{
    // Cut down as views: only the top-level domain is copied.
    QStringView host = QStringView(candidate).trimmed();
    if (host.isEmpty())
        return false;
    const bool scheme = hasScheme(host);
    // The scheme must go before the cuts below, or the ":" cut would leave just "https".
    if (scheme)
        host = host.mid(host.indexOf(u"://") + 3);
    // Leaves the bare authority: "ejemplo.com:8080/a?b" becomes "ejemplo.com". Cutting the path
    // first also keeps an "@" inside it from being taken for the one before a host.
    for (const QChar cut : { u'/', u'?', u'#', u':' }) {
        const qsizetype at = host.indexOf(cut);
        if (at >= 0)
            host = host.left(at);
    }
    const qsizetype at = host.lastIndexOf(u'@');
    if (at >= 0)
        host = host.mid(at + 1);
    if (host.startsWith(u"www.", Qt::CaseInsensitive))
        host = host.mid(4);
    const qsizetype dot = host.lastIndexOf(u'.');
    // Refuses a host with no dot, with nothing before its last dot (".com") or with nothing after
    // it ("ejemplo.").
    if (dot <= 0 || dot == host.size() - 1)
        return false;
    const QString tld = host.mid(dot + 1).toString().toLower();
    if (tld.size() < 2 || tld.size() > 24)
        return false;
    // Digits fail here, so numbers such as "3.14159" never become links, with or without a scheme.
    for (const QChar c : tld)
        if (c < u'a' || c > u'z')
            return false;
    return scheme || knownTopLevelDomains().contains(tld);
}

QList<LinkMatch> realUrlMatches(const QString& text)
{
    QList<LinkMatch> matches;
    // Every address the pattern finds holds a ".".
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return matches;
    // Nor can one start before the blank or punctuation that precedes the
    // first ".": from its start to its "." an address holds only the
    // pattern's characters and its scheme's "/" (and, as case is ignored,
    // perhaps a character beyond ASCII that folds onto a letter). The
    // search starts there rather than trying every earlier word.
    const auto mayBeInAddress = [](QChar c) {
        const char16_t u = c.unicode();
        return u >= 0x80 || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
            || QStringView(u"-@:%._+~#=/").contains(c);
    };
    // In "ve a ejemplo.com" the first dot is at 12 and the walk back stops at 5, just after the
    // blank.
    qsizetype from = dot;
    while (from > 0 && mayBeInAddress(text[from - 1]))
        --from;
    // Starting at an offset still yields positions counted from the start of the whole text.
    auto it = normalUrlRe().globalMatch(text, from);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QStringView candidate = m.capturedView(0);
        const QString found = candidate.left(linkLength(candidate)).toString();
        // The end comes from the trimmed length, so "(ejemplo.com/a)" gives 1 to 14, end
        // exclusive, and both parentheses stay ordinary text.
        if (!found.isEmpty() && looksLikeUrl(found))
            matches.append({ int(m.capturedStart(0)), int(m.capturedStart(0) + found.size()), found });
    }
    return matches;
}

// Adds a scheme only where none is present and does not check the address itself.
QString addressToOpen(const QString& linkText)
{
    return hasScheme(linkText) ? linkText : QStringLiteral("https://") + linkText;
}

} // namespace message_links
