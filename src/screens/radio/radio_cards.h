#pragma once

// The radio robots' announcements in the radio channel drawn as cards:
// which line becomes which card (now playing, DJ on air, DJ off, greeting),
// how a now-playing line splits into artist and title, and the texts and
// colours each card draws with. Everything is decided here, once per
// message; the card view only lays the values out.

#include "app_export.h"
#include "models/irc_message.h"
#include "views/timeline_cards.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace radio_cards {

// The first that applies, in this order.
enum class CardKind {
    None,
    NowPlaying,
    DjLive,
    DjOff,
    Greeting
};

// A now-playing line split: the artist may be empty.
struct NowPlaying {
    QString artist;
    QString title;

    bool operator==(const NowPlaying&) const = default;
};

// The same cleaning as the DJ line reader's: colour codes, control
// characters and U+FFFD removed, blank runs made one space, trimmed.
APP_EXPORT QString _stripIrcFormatting(const QString& text);

// A line of the DJ robot or the song robot in the radio channel (not a
// system line) that announces the song playing.
APP_EXPORT bool _isDirudozEvuzeNowPlayingMessage(const IRCMessage& message);
// A greeting of the DJ robot in the radio channel.
APP_EXPORT bool _isDirudozEvuzeGreetingMessage(const IRCMessage& message);
// Artist and title of a now-playing line (raw text); none when nothing is
// left after the note signs and "ahora sonando".
APP_EXPORT std::optional<NowPlaying> _parseDirudozEvuzeNowPlaying(const QString& text);

// Which card the message gets. A line outside the radio channel is
// answered by one comparison.
APP_EXPORT CardKind cardKindOf(const IRCMessage& message);

// Everything a card draws. A default card (kind "") is no card.
struct APP_EXPORT RadioCard {
    Q_GADGET
    QML_VALUE_TYPE(radioCard)
    // "nowPlaying", "djLive", "djOff", "greeting"; "" for none.
    Q_PROPERTY(QString kind MEMBER kind)
    // The emblem's glyph; "" for the radio icon in a rounded square.
    Q_PROPERTY(QString emblem MEMBER emblem)
    // A red ring around the emblem (the DJ on air).
    Q_PROPERTY(bool emblemRing MEMBER emblemRing)
    // The small red "EN VIVO" box before the label.
    Q_PROPERTY(bool liveBox MEMBER liveBox)
    // A radio icon before the label (the greeting).
    Q_PROPERTY(bool labelIcon MEMBER labelIcon)
    Q_PROPERTY(QString label MEMBER label)
    // The main line, bold; `mainSuffix` follows it in the normal weight.
    Q_PROPERTY(QString main MEMBER main)
    Q_PROPERTY(QString mainSuffix MEMBER mainSuffix)
    // The DJ's name is drawn larger.
    Q_PROPERTY(bool mainLarge MEMBER mainLarge)
    // The greeting's text, plain weight and wrapped in full.
    Q_PROPERTY(bool mainPlain MEMBER mainPlain)
    // The second line; "" for none.
    Q_PROPERTY(QString second MEMBER second)
    Q_PROPERTY(bool secondItalic MEMBER secondItalic)
    // The diagonal gradient's stops, top left to bottom right.
    Q_PROPERTY(QList<QColor> gradient MEMBER gradient)
    // "HH:mm" of the message; "" while rows show no time.
    Q_PROPERTY(QString time MEMBER time)

public:
    QString kind;
    QString emblem;
    bool emblemRing = false;
    bool liveBox = false;
    bool labelIcon = false;
    QString label;
    QString main;
    QString mainSuffix;
    bool mainLarge = false;
    bool mainPlain = false;
    QString second;
    bool secondItalic = false;
    QList<QColor> gradient;
    QString time;

    bool operator==(const RadioCard&) const = default;
};

// The card of a message, its time shown when `showTimestamp` is on.
APP_EXPORT RadioCard cardFor(const IRCMessage& message, CardKind kind, bool showTimestamp);
APP_EXPORT RadioCard cardFor(const IRCMessage& message, bool showTimestamp);

// The card as the radio registers it for the message list (the rows'
// "radio" look, drawn by RadioCardRow.qml): every message cardKindOf
// accepts, its values a RadioCard.
APP_EXPORT timeline_cards::Card timelineCard();

} // namespace radio_cards
