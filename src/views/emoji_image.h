#pragma once

#include "app_export.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

// What one emoji view (EmojiImage.qml) shows, decided here. First the emoji
// drawn from the colour font (image://emoji/g/…), or its packaged picture
// for the emoji of our own; then, when an image host is on, the host's
// picture replaces it once it has arrived (never before, so a slow or
// failing host changes nothing on screen). Without any picture the view
// shows text: the shortcode of a known emoji the font lacks, otherwise the
// text as given.
//
// An emoji of our own whose packaged picture is a GIF plays it: `animation`
// holds its bytes for a PacedGifImage, and `source` the still shown until
// the first frame is up and after the animation failed (the ".png" twin,
// else the glyph, else the text). A host's picture that is an animated GIF
// plays the same way, over its first frame.
class APP_EXPORT EmojiImageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // The emoji's characters or a ":code:" shortcode.
    Q_PROPERTY(QString emoji READ emoji WRITE setEmoji NOTIFY emojiChanged)
    // Side of the square view in pixels.
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY sizeChanged)
    // The picture to show; empty while the text is shown.
    Q_PROPERTY(QUrl source READ source NOTIFY shownChanged)
    Q_PROPERTY(bool showsText READ showsText NOTIFY shownChanged)
    Q_PROPERTY(QString text READ text NOTIFY shownChanged)
    // The packaged GIF to play; empty when the emoji does not animate.
    Q_PROPERTY(QByteArray animation READ animation NOTIFY shownChanged)
    Q_PROPERTY(bool showsAnimation READ showsAnimation NOTIFY shownChanged)

public:
    // The candidates for one emoji, in the order they are tried.
    struct Plan {
        QString code;                 // the shortcode; empty when the tables do not know it
        std::optional<QString> glyph; // the characters the font draws as one glyph
        QStringList assets;           // packaged pictures ("assets/…")
        QList<QUrl> remote;           // host pictures; switched-off hosts give none
        QString text;                 // the text form
    };
    static Plan plan(const QString& emoji);
    // The resource a packaged picture path ("assets/…") is read from.
    static QString assetResource(const QString& path);
    static QUrl assetUrl(const QString& path);

    explicit EmojiImageState(QObject* parent = nullptr);
    ~EmojiImageState() override;

    QString emoji() const { return _emoji; }
    void setEmoji(const QString& emoji);
    qreal size() const { return _size; }
    void setSize(qreal size);
    QUrl source() const { return _source; }
    bool showsText() const { return _source.isEmpty() && _animation.isEmpty(); }
    QString text() const { return _plan.text; }
    QByteArray animation() const { return _animation; }
    bool showsAnimation() const { return !_animation.isEmpty(); }

    // The bytes of a packaged GIF ("assets/….gif"); empty when there is no
    // such resource or it is not a GIF. Read once per path: every view of
    // the same picture holds the same bytes.
    static QByteArray assetAnimation(const QString& path);

    // The view could not show `source`: the next candidate, down to the text.
    Q_INVOKABLE void imageFailed();
    // The view could not play `animation`: the still stays, for good.
    Q_INVOKABLE void animationFailed();

    void classBegin() override;
    void componentComplete() override;

signals:
    void emojiChanged();
    void sizeChanged();
    void shownChanged();

private:
    void _start();
    // The first packaged picture from `from` on that exists, else the
    // glyph, else the text.
    void _showLocal(qsizetype from);
    void _tryRemote();
    void _show(const QUrl& source);

    QString _emoji;
    qreal _size = 0;
    bool _completing = false;
    Plan _plan;
    QUrl _source;
    QByteArray _animation;
    qsizetype _assetIndex = 0;
    qsizetype _remoteIndex = 0;
    bool _showingRemote = false;
    // The animation could not be played: the stills stay.
    bool _animationFailed = false;
    int _generation = 0;
};
