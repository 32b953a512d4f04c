#pragma once

// What the chat screen, its composer, its message rows and its side panels
// ask of calls: the call page, the channel conference and private call
// flows, the call sheet and a voice room's call. They run in the chat
// screen's call views (screens/calls/) while a screen has them in place;
// each returns whether it ran.

#include "app_export.h"

#include <QObject>
#include <QString>

class CallViews;
class VoiceRoom;

class APP_EXPORT CallTools : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Opens the call page for `room` as `identity`.
    bool startLiveKitVideoCall(const QString& room, const QString& identity, bool audioOnly = false,
                               bool isOwner = false, bool viewerOnly = false);
    // The composer's call button: a conference of the current channel, or a
    // private video call with `nick`.
    bool iniciarVideoconferenciaCanal();
    bool iniciarVideollamadaPrivada(const QString& nick);
    // The call sheet for the conversation `target`.
    bool mostrarMenuConferencia(const QString& target);
    // After a voice or stream room was joined (created false) or created.
    bool joinVoiceChannelCall(const VoiceRoom& room, const QString& role, bool created);

    // `views` must call clearViews before it goes.
    void setViews(CallViews* views) { _views = views; }
    void clearViews(CallViews* views)
    {
        if (_views == views)
            _views = nullptr;
    }
    CallViews* views() const { return _views; }

private:
    CallViews* _views = nullptr;
};

class APP_EXPORT CallViews {
public:
    virtual ~CallViews() = default;
    virtual void startLiveKitVideoCall(const QString& room, const QString& identity, bool audioOnly, bool isOwner,
                                       bool viewerOnly)
        = 0;
    virtual void iniciarVideoconferenciaCanal() = 0;
    virtual void iniciarVideollamadaPrivada(const QString& nick) = 0;
    virtual void mostrarMenuConferencia(const QString& target) = 0;
    virtual void joinVoiceChannelCall(const VoiceRoom& room, const QString& role, bool created) = 0;
};

inline bool CallTools::startLiveKitVideoCall(const QString& room, const QString& identity, bool audioOnly,
                                             bool isOwner, bool viewerOnly)
{
    if (!_views)
        return false;
    _views->startLiveKitVideoCall(room, identity, audioOnly, isOwner, viewerOnly);
    return true;
}

inline bool CallTools::iniciarVideoconferenciaCanal()
{
    if (!_views)
        return false;
    _views->iniciarVideoconferenciaCanal();
    return true;
}

inline bool CallTools::iniciarVideollamadaPrivada(const QString& nick)
{
    if (!_views)
        return false;
    _views->iniciarVideollamadaPrivada(nick);
    return true;
}

inline bool CallTools::mostrarMenuConferencia(const QString& target)
{
    if (!_views)
        return false;
    _views->mostrarMenuConferencia(target);
    return true;
}

inline bool CallTools::joinVoiceChannelCall(const VoiceRoom& room, const QString& role, bool created)
{
    if (!_views)
        return false;
    _views->joinVoiceChannelCall(room, role, created);
    return true;
}
