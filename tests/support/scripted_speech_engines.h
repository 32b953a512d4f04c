#pragma once

// Speech engines a test drives by hand: the recogniser says what the test
// tells it, when the test tells it, and the voice records what it was asked
// to read and finishes when told.
//
//     auto in = std::make_unique<ScriptedSpeechInput>();
//     ScriptedSpeechInput* mic = in.get();
//     VoiceAssistantService service(std::move(in), std::move(out), clock);
//     service.startListening();
//     mic->hear("hola", false);   // a partial result
//     mic->hear("hola op", true); // the final one

#include "platform/speech_engines.h"

#include <QString>
#include <QStringList>

class ScriptedSpeechInput final : public SpeechInput {
    Q_OBJECT
public:
    bool available = true;
    QString locale = QStringLiteral("es_ES");
    int listens = 0;
    int stops = 0;
    bool listening = false;
    SpeechListenOptions lastOptions;

    bool initialize() override { return available; }
    bool hasPermission() const override { return available; }
    QString systemLocale() const override { return locale; }
    void listen(const SpeechListenOptions& options) override
    {
        ++listens;
        listening = true;
        lastOptions = options;
    }
    void stop() override
    {
        ++stops;
        listening = false;
    }

    void hear(const QString& words, bool final) { emit recognized(words, final); }
    void fail(const QString& message = QStringLiteral("error_no_match")) { emit errorOccurred(message); }
    void status(const QString& status) { emit statusChanged(status); }
};

class ScriptedSpeechOutput final : public SpeechOutput {
    Q_OBJECT
public:
    // What was read, in order; a text cut off stays in the list.
    QStringList said;
    // Texts cut off by stop() while being read.
    QStringList stopped;
    QString language;
    double rate = -1;
    double volume = -1;
    double pitch = -1;

    void configure(const QString& localeName, double r, double v, double p) override
    {
        language = localeName;
        rate = r;
        volume = v;
        pitch = p;
    }
    void say(const QString& text) override
    {
        said << text;
        _speaking = true;
    }
    void stop() override
    {
        if (_speaking && !said.isEmpty())
            stopped << said.last();
        _speaking = false;
    }
    bool isSpeaking() const override { return _speaking; }

    void finish()
    {
        _speaking = false;
        emit finished();
    }
    void breakDown(const QString& message)
    {
        _speaking = false;
        emit failed(message);
    }

private:
    bool _speaking = false;
};
