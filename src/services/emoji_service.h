#pragma once

#include "app_export.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// One category of the emoji picker's catalogue: its tab name and its
// shortcodes in the order shown.
struct EmojiCategory {
    QString name;
    QStringList codes;
};

// The emoji vocabulary: which characters a shortcode (":name:") stands for,
// which image shows it and where that image comes from, and which shortcode a
// typed emoji corresponds to. Static only; the tables are constant rows built
// into the library and indexed once on first use. Shortcodes are looked up in
// lower case, so they are case-insensitive. No operation fails: a code no
// table knows gives none.
class APP_EXPORT EmojiService {
public:
    EmojiService() = delete;

    // Shortcode to JoyPixels code points joined by "-" ("0023-20e3").
    static const QHash<QString, QString>& emojiMap();
    // Shortcode to Noto animated code points joined by "_" ("263a_fe0f"), or
    // to a local asset id ("pato_antipatos"). Asked before emojiMap.
    static const QHash<QString, QString>& animatedEmojiMap();
    // Shortcode to one code point, shown from the WhatsApp-style image set.
    static const QHash<QString, QString>& fallbackEmojiMap();
    // Shortcode to a local image path.
    static const QHash<QString, QString>& specialEmojiMap();

    // The emoji's characters; none for an unknown code or a local asset.
    static std::optional<QString> getEmojiUnicode(const QString& code);
    // The image: an application asset path ("assets/...") or an HTTPS address.
    static std::optional<QString> getEmojiUrl(const QString& code);
    // The Noto animated GIF address of an animated or JoyPixels row.
    static std::optional<QString> getNotoGifUrlForEmojiCode(const QString& code);
    // The Noto animated GIF address of a code-point row of animatedEmojiMap;
    // none for a local asset.
    static std::optional<QString> getAnimatedFallbackNetworkUrl(const QString& code);
    // The ".png" twin of a ".gif" asset path; none for any other path.
    static std::optional<QString> getAlternativeAssetUrl(const QString& path);
    static bool isAssetPath(const QString& path);
    // A key of animatedEmojiMap or of specialEmojiMap.
    static bool isAnimated(const QString& code);

    // A reaction as the engine stores, compares and sends it: trimmed; an
    // ASCII name (with or without colons) becomes its emoji when it has one;
    // anything else is returned trimmed.
    static QString normalizeReactionEmoji(const QString& text);

    // The shortcode of a typed emoji (U+FE0F ignored); none when unknown.
    static std::optional<QString> getEmojiCodeForUnicode(const QString& text);

    // The emoji picker's catalogue: 29 categories in display order, each
    // emoji once over the whole catalogue (judged by shortcode and by image)
    // and only when it has an image, apart from a few fixed additions. Built
    // on first use from the constant tables, then shared.
    static const QList<EmojiCategory>& getEmojisByCategory();
    // A fresh build of the catalogue.
    static QList<EmojiCategory> _buildEmojisByCategory();
    // The categories the fallbackEmojiMap rows join, nine groups in order.
    static const QList<EmojiCategory>& fallbackEmojiCategories();
    // The picker's search test: the query (without ":", trimmed; empty
    // matches everything) is part of the code, or of a search keyword of
    // that code ("fant" finds ":ghost:"), accents and letter case folded on
    // both sides ("CORAZÓN" finds what "corazon" finds).
    static bool matchesSearch(const QString& code, const QString& query);
    // `text` without accents and in folded case, as the search compares it.
    static QString foldForSearch(const QString& text);
    // The text with every U+FE0F removed; everything else stays.
    static QString _stripVariationSelectors(const QString& text);

    // Code points joined by "-" or "_" ("1f468_200d_1f4bb") to characters;
    // none when a part is not a hexadecimal code point.
    static std::optional<QString> _codepointToUnicode(QStringView value);
    // A new map from emoji text to shortcode: the code-point rows of
    // animatedEmojiMap, emojiMap and fallbackEmojiMap in that order, each
    // emoji alone and followed by U+FE0F; the first registration wins.
    static QHash<QString, QString> _buildUnicodeCodeReverseCache();
    // The process's reverse map, built on first use.
    static const QHash<QString, QString>& _unicodeCodeReverseCache();
    // Its keys, longest first (UTF-16 code units), built on first use.
    static const QStringList& _unicodeKeysByLength();
    // `text` with every known emoji that is a whole grapheme cluster
    // (utils/graphemes.h) replaced by its shortcode; a known emoji inside a
    // larger cluster (a thumb with a skin tone, a face of a family) stays
    // as it is. Text without any character from U+203C up is returned as it
    // is without touching the map.
    static QString _unicodeEmojisToCodes(const QString& text);

    // --- ASCII emoticons (emoji_emoticons.cpp) ---------------------------------------
    // Typed emoticons (":)", "<3", "XD") and the shortcodes they stand for, in
    // table order; the XD family is handled by one pattern instead.
    static const QList<QPair<QString, QString>>& asciiEmoticonMap();
    // The rows of asciiEmoticonMap that the XD pattern covers.
    static const QSet<QString>& _xdEmoticonKeys();
    // A web address: from "http:/", "https:/", "ftp:/" or "www." (any case)
    // up to the next blank.
    static const QRegularExpression& _urlRegex();
    // `text` with each address replaced by U+0000 "url" <index> U+0000; the
    // addresses are appended to `store`.
    static QString _maskUrls(const QString& text, QStringList& store);
    // The addresses of `store` put back in place of their placeholders.
    static QString _restoreUrls(const QString& text, const QStringList& store);
    // Whether an emoticon may not follow an ASCII letter, digit or "_".
    static bool _asciiEmoticonNeedsLeftBoundary(const QString& emoticon);
    // Whether an emoticon may not precede an ASCII letter, digit, "_" or ":".
    static bool _asciiEmoticonNeedsRightBoundary(const QString& emoticon);
    // `text` with its emoticons replaced by shortcodes; addresses untouched.
    static QString normalizeAsciiEmoticons(const QString& text);
    // The composer's text with typed emoticons, and then every shortcode in
    // it, turned into emoji characters; the text unchanged when it holds no
    // emoticon or is a command ("/...").
    static QString convertAsciiEmoticonsLive(const QString& text);
    // A message's text cut into plain runs and ":name:" runs, in order, after
    // emoticons and emoji characters became shortcodes. Whether a ":name:"
    // run is an emoji is the caller's to decide.
    static QStringList parseEmojiCodes(const QString& text);
};
