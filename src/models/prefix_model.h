#pragma once

#include "app_export.h"

#include <QChar>
#include <QString>
#include <QStringView>

#include <optional>

// Channel membership prefixes as the server announces them in ISUPPORT
// PREFIX (numeric 005), e.g. "(qaohv)~&@%+": mode letters in rank order
// (highest first) paired with the prefix characters shown before nicks.
// NAMES, WHO and MODE all rank members through one instance of this model;
// the engine replaces it when a 005 line carries PREFIX.
class APP_EXPORT PrefixModel {
public:
    // The model used until the server says otherwise: "(qaohv)~&@%+".
    PrefixModel();

    static PrefixModel defaultModel() { return PrefixModel(); }

    // Parses an ISUPPORT PREFIX value: "(modes)prefixes" with as many
    // prefixes as modes and no repeated letter or prefix. The empty value
    // (a server without membership prefixes) gives an empty model. Anything
    // malformed gives std::nullopt, so the caller keeps its current model.
    static std::optional<PrefixModel> parse(QStringView isupportValue);

    // "qaohv" and "~&@%+": same length, index 0 is the highest rank.
    const QString& modes() const { return _modes; }
    const QString& prefixes() const { return _prefixes; }

    // Prefix character of a mode letter ('o' -> '@'); a null QChar when the
    // letter is not a membership mode.
    QChar prefixForMode(QChar mode) const;
    // Mode letter of a prefix character ('@' -> 'o'); a null QChar when the
    // character is not a prefix of this model.
    QChar modeForPrefix(QChar prefix) const;

    bool isPrefix(QChar c) const { return !c.isNull() && _prefixes.contains(c); }
    bool isPrefixMode(QChar c) const { return !c.isNull() && _modes.contains(c); }

    // 0 for the highest prefix, increasing downwards; -1 when `prefix` is not
    // one of this model's prefixes.
    int rank(QChar prefix) const;

    // The characters of `prefixes` without repeats, known prefixes first in
    // rank order, then any other characters in their given order (a prefix
    // the model does not know, e.g. "!", is kept rather than lost).
    QString sortPrefixes(QStringView prefixes) const;

    // The first character of sortPrefixes(prefixes); a null QChar for "".
    QChar highest(QStringView prefixes) const;

    // "(qaohv)~&@%+", or "" for an empty model.
    QString toString() const;

    bool operator==(const PrefixModel& other) const = default;

private:
    PrefixModel(QString modes, QString prefixes);

    QString _modes;
    QString _prefixes;
};
