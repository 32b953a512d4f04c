/*
 * Holds a share of a preview's video session and forwards its state, its toggle and its change
 * signal to the page. The preview and the output may be set in either order; whichever comes
 * second attaches the sink. After close the getters fall back to false and 16:9.
 */
#include "controls/full_screen_video_state.h"

#include "views/media_preview_state.h"
#include "views/media_video_session.h"

#include <QVideoSink>

FullScreenVideoState::FullScreenVideoState(QObject* parent)
    : QObject(parent)
{
}

FullScreenVideoState::~FullScreenVideoState() { close(); }

void FullScreenVideoState::setPreview(MediaPreviewState* preview)
{
    if (_preview || !preview)
        return;
    _preview = preview;
    _session = preview->videoSession();
    if (_session) {
        _subscription = connect(_session.get(), &MediaVideoSession::changed, this, &FullScreenVideoState::videoChanged);
        if (_videoOutput)
            _session->attach(this, qobject_cast<QVideoSink*>(_videoOutput.data()));
    }
    emit previewChanged();
    emit videoChanged();
}

void FullScreenVideoState::setVideoOutput(QObject* output)
{
    if (output == _videoOutput)
        return;
    _videoOutput = output;
    if (_session)
        _session->attach(this, qobject_cast<QVideoSink*>(output));
    emit videoOutputChanged();
}

bool FullScreenVideoState::isVideoInitialized() const { return _session && _session->isInitialized(); }

bool FullScreenVideoState::isVideoPlaying() const { return _session && _session->isPlaying(); }

qreal FullScreenVideoState::videoAspectRatio() const { return _session ? _session->aspectRatio() : 16.0 / 9.0; }

void FullScreenVideoState::toggle()
{
    if (_session)
        _session->toggle();
}

void FullScreenVideoState::close()
{
    // Makes a second call harmless, such as the destructor's after an explicit close.
    if (!_session)
        return;
    // Cut first, so that pausing and detaching send no changes to the page; videoChanged follows
    // once, when the share is gone.
    disconnect(_subscription);
    _session->pause();
    _session->detach(this);
    // The last holder releases the player here.
    _session.reset();
    emit videoChanged();
}
