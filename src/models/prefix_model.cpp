/*
 * Two parallel strings hold the ranking: a mode letter and its prefix sit at the same index, and
 * that index is the rank. Parsing refuses input that would break the pairing, so the lookups can
 * take an index found in one string and use it in the other without a bounds check.
 */
#include "models/prefix_model.h"

PrefixModel::PrefixModel()
    : _modes(QStringLiteral("qaohv"))
    , _prefixes(QStringLiteral("~&@%+"))
{
}

PrefixModel::PrefixModel(QString modes, QString prefixes)
    : _modes(std::move(modes))
    , _prefixes(std::move(prefixes))
{
}

std::optional<PrefixModel> PrefixModel::parse(QStringView value)
{
    if (value.isEmpty())
        return PrefixModel(QString(), QString());
    if (!value.startsWith(u'('))
        return std::nullopt;
    const qsizetype close = value.indexOf(u')');
    if (close < 0)
        return std::nullopt;
    // For "(ov)@+" `close` is 3, so the modes are the 2 characters from index 1 and the prefixes
    // start at index 4. "()" gives two empty views and so an empty model.
    const QStringView modes = value.mid(1, close - 1);
    const QStringView prefixes = value.mid(close + 1);
    if (modes.size() != prefixes.size())
        return std::nullopt;
    for (qsizetype i = 0; i < modes.size(); ++i) {
        const QChar m = modes[i];
        const QChar p = prefixes[i];
        // A letter or prefix listed twice, or a blank, cannot be ranked.
        if (m.isSpace() || p.isSpace() || modes.left(i).contains(m) || prefixes.left(i).contains(p))
            return std::nullopt;
    }
    return PrefixModel(modes.toString(), prefixes.toString());
}

QChar PrefixModel::prefixForMode(QChar mode) const
{
    const qsizetype i = mode.isNull() ? -1 : _modes.indexOf(mode);
    return i < 0 ? QChar() : _prefixes.at(i);
}

QChar PrefixModel::modeForPrefix(QChar prefix) const
{
    const qsizetype i = prefix.isNull() ? -1 : _prefixes.indexOf(prefix);
    return i < 0 ? QChar() : _modes.at(i);
}

int PrefixModel::rank(QChar prefix) const
{
    return prefix.isNull() ? -1 : int(_prefixes.indexOf(prefix));
}

QString PrefixModel::sortPrefixes(QStringView prefixes) const
{
    QString out;
    out.reserve(prefixes.size());
    for (const QChar p : _prefixes) {
        if (prefixes.contains(p))
            out.append(p);
    }
    // Looking in `out` as well drops repeats: with the default model "!+@!" becomes "@+!".
    for (const QChar c : prefixes) {
        if (!_prefixes.contains(c) && !out.contains(c))
            out.append(c);
    }
    return out;
}

QChar PrefixModel::highest(QStringView prefixes) const
{
    for (const QChar p : _prefixes) {
        if (prefixes.contains(p))
            return p;
    }
    // With no known prefix the first given character wins, as sortPrefixes() keeps unknown ones in
    // their order.
    return prefixes.isEmpty() ? QChar() : prefixes.front();
}

QString PrefixModel::toString() const
{
    if (_modes.isEmpty())
        return QString();
    return u'(' + _modes + u')' + _prefixes;
}
