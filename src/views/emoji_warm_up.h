#pragma once

#include "app_export.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Work the emoji picker would otherwise do on its first opening, done once
// per process in small steps on the event loop while the program is idle
// (the chat screen starts it after its first frame): the catalogue and the
// reverse map, each tile's look, the trust store the remote tile pictures
// are fetched with, the interface font's fallback for the emoji in the
// category names, the colour font with the first category's tiles drawn at
// their size, and then the shaping of every other entry a few at a time.
// Each step is short, so input between steps is served at once.
class APP_EXPORT EmojiWarmUp : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // While set, no step runs (checked every kPausedPollMs): the screen sets
    // it while a flood of lines keeps the event loop busy or an effect is on
    // screen, since a step beside each frame would make those frames late.
    Q_PROPERTY(bool paused READ paused WRITE setPaused NOTIFY pausedChanged)

public:
    // How long one step of the event loop may go on drawing and shaping
    // entries: well inside a frame, so a frame beside a step is not late.
    static constexpr qint64 kStepBudgetMs = 4;
    // Side of a tile's picture in the picker (EmojiTile.qml), in points.
    static constexpr int kTilePoints = 32;
    static constexpr int kPausedPollMs = 100;

    explicit EmojiWarmUp(QObject* parent = nullptr);

    // Starts the warm-up unless it ran or runs already; `devicePixelRatio`
    // is that of the window the picker will show in.
    Q_INVOKABLE void start(qreal devicePixelRatio);
    static void startOnce(qreal devicePixelRatio);
    // Every step has run.
    static bool isFinished();

    static bool paused();
    void setPaused(bool paused);

signals:
    void pausedChanged();
};
