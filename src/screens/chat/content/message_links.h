#pragma once

// Which parts of a message's plain text are links, and the address a link
// opens. A permissive pattern finds candidates; a host test keeps those
// whose host ends in a plausible top-level domain: any letters-only one
// after a scheme, one of the known domains without.

#include "app_export.h"

#include <QList>
#include <QRegularExpression>
#include <QString>

namespace message_links {

struct LinkMatch {
    int start = 0; // UTF-16 offsets into the text
    int end = 0;
    QString text;
    bool operator==(const LinkMatch&) const = default;
};

// The candidate pattern, compiled once.
APP_EXPORT const QRegularExpression& normalUrlRe();

// The top-level domains accepted without a scheme.
APP_EXPORT bool isKnownTopLevelDomain(QStringView label);

// Whether a candidate's host looks like a real one.
APP_EXPORT bool looksLikeUrl(const QString& candidate);

// The candidates of the text that pass the host test, in order, none
// overlapping. A link ends before the punctuation that follows it in a
// sentence: trailing ".,;:!?" and a ")" without its "(" in the link.
APP_EXPORT QList<LinkMatch> realUrlMatches(const QString& text);

// The address a matched link opens: the text as written when it carries
// "http://", "https://" or "ftp://" (any letter case), else "https://" in
// front of it.
APP_EXPORT QString addressToOpen(const QString& linkText);

} // namespace message_links
