#pragma once

class QString;

// Takes every line the engine receives, exactly as it came (secrets not yet
// masked), before it is parsed. Called once per line on the intake path, so
// it must be cheap; whoever shows a line masks it first (maskLineSecrets).
// A sink may keep the text (a shared copy), so the engine hands it texts that
// own their characters. `atMs` is when the line was received (UTC ms since
// the epoch): the lines taken in one turn of the event loop share the
// clock reading of that turn.
class ReceivedLineSink {
public:
    virtual ~ReceivedLineSink() = default;
    virtual void receivedLine(const QString& text, qint64 atMs) = 0;
};
