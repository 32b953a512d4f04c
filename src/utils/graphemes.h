#pragma once

#include "app_export.h"

#include <QString>
#include <QStringList>
#include <QStringView>

// Cuts a text into user-perceived characters so that colours can be given per
// visible letter and emoji sequences are never split.
//
// The rules are deliberately small and fixed (they must give the same cut on
// every client): a cluster is one code point, or two regional indicators
// (a flag), followed by any run of combining marks, variation selectors,
// combining half marks and skin-tone modifiers; a zero-width joiner always
// takes the code point after it along. Everything else starts a new cluster,
// so CR LF is two clusters and a lone surrogate is a cluster of its own.
// Joining the result gives back the input exactly.
APP_EXPORT QStringList splitGraphemes(const QString& text);

// The length in UTF-16 units of the cluster that starts at `pos` (a valid
// position of `text`), by the same rules: stepping from 0 by these lengths
// visits the clusters splitGraphemes returns.
APP_EXPORT qsizetype graphemeLengthAt(QStringView text, qsizetype pos);

// Whether a cluster (as graphemeLengthAt cuts it) is an emoji sequence that
// only reads right as one picture: a flag (two regional indicators), a
// keycap ("1", U+FE0F, U+20E3), or an emoji (from U+203C on, or © or ®)
// with a skin tone, U+FE0F or a zero-width joiner and more after it. A
// single code point, or a letter with combining marks, is not one.
APP_EXPORT bool isEmojiSequence(QStringView cluster);
