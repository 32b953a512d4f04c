#pragma once

#include <QString>

// The letter an avatar without a picture shows: the nick's first character
// in upper case ("?" for no nick).
inline QString avatarInitialOf(const QString& nick)
{
    if (nick.isEmpty())
        return QStringLiteral("?");
    // Most nicks start with an ASCII character, whose upper case needs no
    // look-up in the Unicode tables.
    if (const char16_t first = nick.at(0).unicode(); first < 0x80)
        return QString(QChar(first >= u'a' && first <= u'z' ? char16_t(first - (u'a' - u'A')) : first));
    const qsizetype length = nick.at(0).isHighSurrogate() && nick.size() > 1 ? 2 : 1;
    return nick.left(length).toUpper();
}
