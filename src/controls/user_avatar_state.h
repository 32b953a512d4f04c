#pragma once

// The decisions behind one avatar view (UserAvatar.qml): which picture or
// glyph it shows, its frame, its badges and its ring. It finds the nick's
// picture on the avatar service, falls back to the generated default
// picture and then to the glyph when pictures fail, and reloads when the
// state entries announce a new picture for the nick. QML reads typed values
// only and reports back when a picture could not be shown.
//
// All on the UI thread. Loads are asynchronous: each takes a new
// generation, and an answer counts only while no later load started and
// the view still lives.

#include "app_export.h"
#include "services/avatar_service.h"
#include "views/avatar_frame_image.h"

#include <QByteArray>
#include <QColor>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>

#include <optional>

class ProviderScope;

// The avatar service as the view uses it; tests give one that answers
// without a network.
class APP_EXPORT AvatarLookup {
public:
    virtual ~AvatarLookup() = default;
    virtual void getBestAvatarUrl(const QString& nick, bool preferAnimated, QObject* context,
                                  AvatarService::UrlDone done)
        = 0;
    virtual QString getDefaultAvatarUrl(const QString& nick) = 0;
    virtual void saveDefaultAvatarToServer(const QString& nick) = 0;
    virtual void invalidateCache(const QString& nick) = 0;

    // The process's avatar service.
    static AvatarLookup& service();
};

class APP_EXPORT UserAvatarState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    // --- what the caller gives ---
    Q_PROPERTY(QString nick READ nick WRITE setNick NOTIFY inputsChanged)
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY inputsChanged)
    // "" for none.
    Q_PROPERTY(QString icon READ icon WRITE setIcon NOTIFY inputsChanged)
    Q_PROPERTY(bool isRobot READ isRobot WRITE setIsRobot NOTIFY inputsChanged)
    // "" for none.
    Q_PROPERTY(QString rolePrefix READ rolePrefix WRITE setRolePrefix NOTIFY inputsChanged)
    Q_PROPERTY(QString badgeText READ badgeText WRITE setBadgeText NOTIFY inputsChanged)
    Q_PROPERTY(bool showRing READ showRing WRITE setShowRing NOTIFY inputsChanged)
    // Invalid for none (cyan).
    Q_PROPERTY(QColor ringColor READ ringColorInput WRITE setRingColor NOTIFY inputsChanged)
    Q_PROPERTY(bool square READ square WRITE setSquare NOTIFY inputsChanged)
    // The background: invalid colours for none; an invalid end repeats the start.
    Q_PROPERTY(QColor gradientFrom MEMBER _gradientFrom NOTIFY inputsChanged)
    Q_PROPERTY(QColor gradientTo MEMBER _gradientTo NOTIFY inputsChanged)
    // An invalid colour: no border given (the avatar's own applies).
    Q_PROPERTY(QColor borderColor MEMBER _borderColor NOTIFY inputsChanged)
    Q_PROPERTY(qreal borderWidth MEMBER _borderWidth NOTIFY inputsChanged)
    // No shadow at all; otherwise an invalid colour: none given (the
    // avatar's own applies).
    Q_PROPERTY(bool noShadow MEMBER _noShadow NOTIFY inputsChanged)
    Q_PROPERTY(QColor shadowColor MEMBER _shadowColor NOTIFY inputsChanged)
    Q_PROPERTY(QPointF shadowOffset MEMBER _shadowOffset NOTIFY inputsChanged)
    Q_PROPERTY(qreal shadowBlur MEMBER _shadowBlur NOTIFY inputsChanged)

    // --- the picture ---
    Q_PROPERTY(Picture picture READ picture NOTIFY lookChanged)
    // The GIF bytes of GifBytes; the address of GifAddress and StillAddress.
    Q_PROPERTY(QByteArray pictureBytes READ pictureBytes NOTIFY lookChanged)
    Q_PROPERTY(QString pictureUrl READ pictureUrl NOTIFY lookChanged)

    // --- the glyph, shown when there is no picture ---
    Q_PROPERTY(Glyph glyph READ glyph NOTIFY lookChanged)
    Q_PROPERTY(QString glyphText READ glyphText NOTIFY lookChanged)
    // The image of Asset and Network glyphs.
    Q_PROPERTY(QUrl glyphSource READ glyphSource NOTIFY lookChanged)
    // Decoding width of a Network glyph: 3 × size, rounded.
    Q_PROPERTY(int glyphDecodeWidth READ glyphDecodeWidth NOTIFY lookChanged)

    // --- frame ---
    Q_PROPERTY(qreal cornerRadius READ cornerRadius NOTIFY lookChanged)
    Q_PROPERTY(qreal clipRadius READ clipRadius NOTIFY lookChanged)
    Q_PROPERTY(QColor backgroundFrom READ backgroundFrom NOTIFY inputsChanged)
    Q_PROPERTY(QColor backgroundTo READ backgroundTo NOTIFY inputsChanged)
    Q_PROPERTY(QColor frameBorderColor READ frameBorderColor NOTIFY inputsChanged)
    Q_PROPERTY(qreal frameBorderWidth READ frameBorderWidth NOTIFY inputsChanged)
    Q_PROPERTY(bool shadowShown READ shadowShown NOTIFY inputsChanged)
    Q_PROPERTY(QColor frameShadowColor READ frameShadowColor NOTIFY inputsChanged)
    Q_PROPERTY(QPointF frameShadowOffset READ frameShadowOffset NOTIFY inputsChanged)
    Q_PROPERTY(qreal frameShadowBlur READ frameShadowBlur NOTIFY inputsChanged)
    // The frame as shared pictures: the shadow and background under the
    // picture (reaching `frameBackPad` past the box on every side) and the
    // border over it; an empty url for a layer that draws nothing.
    Q_PROPERTY(QUrl frameBackSource READ frameBackSource NOTIFY inputsChanged)
    Q_PROPERTY(qreal frameBackPad READ frameBackPad NOTIFY inputsChanged)
    Q_PROPERTY(QUrl frameBorderSource READ frameBorderSource NOTIFY inputsChanged)

    // --- badges ---
    Q_PROPERTY(Status status READ status NOTIFY lookChanged)
    Q_PROPERTY(QColor statusColor READ statusColor NOTIFY lookChanged)
    Q_PROPERTY(qreal statusDiameter READ statusDiameter NOTIFY lookChanged)
    Q_PROPERTY(qreal statusBorderWidth READ statusBorderWidth NOTIFY lookChanged)
    // "" for no role badge.
    Q_PROPERTY(QString roleEmoji READ roleEmoji NOTIFY lookChanged)
    Q_PROPERTY(QColor roleColor READ roleColor NOTIFY lookChanged)
    Q_PROPERTY(qreal roleDiameter READ roleDiameter NOTIFY lookChanged)
    Q_PROPERTY(bool cornerBadge READ cornerBadge NOTIFY lookChanged)
    Q_PROPERTY(qreal cornerDiameter READ cornerDiameter NOTIFY lookChanged)
    Q_PROPERTY(qreal cornerFontSize READ cornerFontSize NOTIFY lookChanged)

    // --- ring ---
    Q_PROPERTY(Ring ring READ ring NOTIFY lookChanged)
    Q_PROPERTY(QColor ringPaint READ ringPaint NOTIFY lookChanged)

public:
    enum class Picture {
        NoPicture,
        // The own animated avatar decoded from its data address.
        GifBytes,
        // A GIF (or a still picture) played from an address.
        GifAddress,
        // The own avatar's address that is no GIF, shown still.
        StillAddress
    };
    Q_ENUM(Picture)
    enum class Glyph {
        Text,
        Robot,
        Asset,
        Network
    };
    Q_ENUM(Glyph)
    enum class Status {
        NoStatus,
        Away,
        Presence
    };
    Q_ENUM(Status)
    enum class Ring {
        NoRing,
        Spinning,
        Still
    };
    Q_ENUM(Ring)

    static constexpr QRgb kCyan = 0xFF00BCD4;
    static constexpr QRgb kGold = 0xFFFFD700;
    static constexpr QRgb kAwayOrange = 0xFFFF9800;
    static inline const QString kDataGifPrefix = QStringLiteral("data:image/gif;base64,");

    explicit UserAvatarState(QObject* parent = nullptr);
    // Reads `scope`; asks `lookup` (not owned; both outlive the state).
    UserAvatarState(ProviderScope& scope, AvatarLookup& lookup, QObject* parent = nullptr);
    ~UserAvatarState() override;

    QString nick() const { return _nick; }
    void setNick(const QString& nick);
    qreal size() const { return _size; }
    void setSize(qreal size);
    QString icon() const { return _icon; }
    void setIcon(const QString& icon);
    bool isRobot() const { return _isRobot; }
    void setIsRobot(bool robot);
    QString rolePrefix() const { return _rolePrefix; }
    void setRolePrefix(const QString& prefix);
    QString badgeText() const { return _badgeText; }
    void setBadgeText(const QString& text);
    bool showRing() const { return _showRing; }
    void setShowRing(bool show);
    QColor ringColorInput() const { return _ringColor; }
    void setRingColor(const QColor& color);
    bool square() const { return _square; }
    void setSquare(bool square);

    Picture picture() const;
    QByteArray pictureBytes() const;
    QString pictureUrl() const;

    Glyph glyph() const;
    QString glyphText() const;
    QUrl glyphSource() const;
    int glyphDecodeWidth() const;

    qreal cornerRadius() const;
    qreal clipRadius() const;
    QColor backgroundFrom() const;
    QColor backgroundTo() const;
    QColor frameBorderColor() const;
    qreal frameBorderWidth() const;
    bool shadowShown() const;
    QColor frameShadowColor() const;
    QPointF frameShadowOffset() const;
    qreal frameShadowBlur() const;
    QUrl frameBackSource() const;
    qreal frameBackPad() const;
    QUrl frameBorderSource() const;

    Status status() const;
    QColor statusColor() const;
    qreal statusDiameter() const;
    qreal statusBorderWidth() const;
    QString roleEmoji() const;
    QColor roleColor() const;
    qreal roleDiameter() const;
    bool cornerBadge() const { return !_badgeText.isEmpty(); }
    qreal cornerDiameter() const;
    qreal cornerFontSize() const;

    Ring ring() const;
    QColor ringPaint() const;

    // The picture shown from `url` cannot be shown.
    Q_INVOKABLE void pictureFailed(const QString& url);
    // The glyph's image cannot be shown: the initial instead.
    Q_INVOKABLE void glyphImageFailed();

    void classBegin() override;
    // The view is in place: starts watching the state entries and, after
    // the current frame, the first load.
    void componentComplete() override;

    // The user's exact-case form of the nick from the conversations' user
    // lists, first match in map and list order; the nick itself when none.
    QString _resolveCanonicalNick(const QString& nick) const;
    void _loadAvatar();
    void _handleAvatarError();

    // For tests.
    std::optional<QString> resolvedAddress() const { return _resolved; }
    bool defaultTried() const { return _defaultTried; }
    bool imageFailed() const { return _imageFailed; }
    quint64 generation() const { return _generation; }
    // The Base64 payloads decoded so far (one per distinct own data value).
    int dataDecodes() const { return _dataDecodes; }
    // Forgets the published hashes seen by all views.
    static void resetSeenHashesForTests();

signals:
    void inputsChanged();
    void lookChanged();

private:
    avatar_frame::FrameLook frameLook() const;
    bool _isOwn() const;
    std::optional<QString> _ownGifValue() const;
    // The own data address's bytes, decoded once per value; empty when the
    // payload is empty or not Base64.
    const QByteArray& _dataBytes(const QString& value) const;
    QString _chosenGlyph() const;
    QString _initial() const;
    void _listenImageError(const QString& url);
    void _scheduleLoad();
    void _refreshStatus();
    void _checkRefreshStamp();
    void _checkOwnGif();
    void _checkPreference();
    void _checkPublishedHash();
    void _watchEntries();
    void _changed() { emit lookChanged(); }

    ProviderScope* _scope = nullptr;
    AvatarLookup* _lookup = nullptr;
    bool _mounted = false;

    QString _nick;
    qreal _size = 40;
    QString _icon;
    bool _isRobot = false;
    QString _rolePrefix;
    QString _badgeText;
    bool _showRing = false;
    QColor _ringColor;
    bool _square = false;
    QColor _gradientFrom;
    QColor _gradientTo;
    QColor _borderColor;
    qreal _borderWidth = 1;
    bool _noShadow = false;
    QColor _shadowColor;
    QPointF _shadowOffset;
    qreal _shadowBlur = 0;

    std::optional<QString> _resolved;
    std::optional<QString> _canonicalNick;
    std::optional<qint64> _lastStamp;
    std::optional<bool> _lastPreference;
    std::optional<QString> _lastHash;
    bool _defaultTried = false;
    bool _imageFailed = false;
    // The address watched for errors.
    QString _watched;
    quint64 _generation = 0;
    mutable QString _dataValue;
    mutable QByteArray _dataCache;
    mutable int _dataDecodes = 0;
    bool _ownGifSeen = false;
    std::optional<QString> _lastOwnGif;
    // The own address value whose picture could not be shown.
    QString _ownPictureFailed;
    bool _glyphImageFailed = false;
    Status _shownStatus = Status::NoStatus;
    QColor _shownStatusColor;
};
