#pragma once

#include "app_export.h"

#include <QObject>
#include <QString>

// The program's sounds. Every caller goes through this one interface
// (AssetSoundService plays them; tests put a recording one in its place).
// Every call returns at once and never fails towards the caller: a sound
// that cannot be played is simply not heard.
class APP_EXPORT SoundService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The connection jingle once, then the ambient loop.
    virtual void playConnectionMusic() = 0;
    // Stops the jingle and the ambient loop (the radio starts a station).
    virtual void stopConnectionMusic() = 0;
    // The mention sound asset ("cuack").
    virtual void playMentionCuack() = 0;
    // The platform's alert and click sounds.
    virtual void playSystemAlert() = 0;
    virtual void playSystemClick() = 0;

    // A sound asset (below "assets/", "sounds/x.wav") played once on a
    // player of its own, which is disposed as soon as the sound has ended or
    // could not be played. Plays may overlap. Nothing is heard without an
    // audio output.
    virtual void playOnce(const QString& asset, double volume)
    {
        Q_UNUSED(asset);
        Q_UNUSED(volume);
    }
};
