#pragma once

// What a test process that makes a conference page must do before its
// QGuiApplication exists: run Chromium without its sandbox as root (it
// refuses to start one there; the host program does the same), and give it
// fake camera and microphone devices that need no permission prompt. Loads
// nothing of the web engine, and shares no OpenGL contexts with it, as the
// host program does not.

#include <QByteArray>
#include <QCoreApplication>

#include <unistd.h>

inline void prepareWebEngineForTests()
{
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    for (const char* flag : { "--use-fake-device-for-media-stream", "--use-fake-ui-for-media-stream" }) {
        if (!flags.contains(flag))
            flags += (flags.isEmpty() ? "" : " ") + QByteArray(flag);
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}
