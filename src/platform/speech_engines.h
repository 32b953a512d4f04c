#pragma once

// The speech engines the voice assistant talks through: one reads text
// aloud, the other turns the microphone's sound into words. Both live on the
// event loop and report through signals.

#include "app_export.h"

#include <QObject>
#include <QString>

#include <memory>

// Reads text aloud.
class APP_EXPORT SpeechOutput : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Applies the voice settings: language, rate, volume and pitch on the
    // engine's own scales (0.0 is the engine's normal rate and pitch).
    virtual void configure(const QString& localeName, double rate, double volume, double pitch) = 0;
    // Starts reading `text`; `finished` or `failed` follows.
    virtual void say(const QString& text) = 0;
    // Stops at once; no `finished` follows for the text cut off.
    virtual void stop() = 0;
    virtual bool isSpeaking() const = 0;

signals:
    // The text was read to its end.
    void finished();
    // The engine could not read it (no speech service, a bad voice...).
    void failed(const QString& message);
};

// What one capture asks of the recogniser.
struct SpeechListenOptions {
    QString localeId;
    bool partialResults = true;
    int listenForMs = 30'000;
    int pauseForMs = 3'000;
    bool onDevice = false;
};

// Turns speech into words.
class APP_EXPORT SpeechInput : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Prepares the engine; whether speech input can be used at all.
    virtual bool initialize() = 0;
    // Whether the engine has the microphone permission it needs.
    virtual bool hasPermission() const = 0;
    // The system's speech locale ("es_ES"), empty when it has none.
    virtual QString systemLocale() const = 0;
    // Starts a capture. Results, errors and status changes arrive later,
    // never from inside this call.
    virtual void listen(const SpeechListenOptions& options) = 0;
    // Ends the current capture.
    virtual void stop() = 0;

signals:
    // The words heard so far; `final` marks the capture's last result.
    void recognized(const QString& words, bool final);
    // The capture failed.
    void errorOccurred(const QString& message);
    // The engine's status: "listening", "notListening", "done".
    void statusChanged(const QString& status);
};

// Qt's text-to-speech over the system speech service (speech-dispatcher).
APP_EXPORT std::unique_ptr<SpeechOutput> makeSystemSpeechOutput();

// The desktop's speech input. No recogniser for Spanish is available on the
// desktop and no sound is ever sent off the machine, so this engine says it
// is unavailable and ends every capture with an error.
APP_EXPORT std::unique_ptr<SpeechInput> makeDesktopSpeechInput();
