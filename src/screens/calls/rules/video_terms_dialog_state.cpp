/*
 * Holds the state of the dialog shown before a call: whether the rules were scrolled to their end,
 * which devices exist and which are picked. A scan starts in the constructor and can be repeated,
 * and its result arrives on a later turn of the event loop. `accept` and `reject` both end in
 * `_close`, which reports the outcome once.
 */
#include "screens/calls/rules/video_terms_dialog_state.h"

#include <QMetaObject>

VideoTermsDialogState::VideoTermsDialogState(bool audioOnly, QObject* parent)
    : QObject(parent)
    , _audioOnly(audioOnly)
{
    loadDevices();
}

QString VideoTermsDialogState::deviceCardTitle() const
{
    return _audioOnly ? QStringLiteral("Tu micrófono y altavoz") : QStringLiteral("Tu cámara y tu micrófono");
}

void VideoTermsDialogState::checkScrollPosition(qreal offset, qreal maxOffset)
{
    // Once reached, the end stays reached. With a `maxOffset` of 400 an offset of 350 is enough;
    // rules that fit without scrolling, with a `maxOffset` of 0, pass at the first report.
    if (_reachedEnd || offset < maxOffset - kEndSlack)
        return;
    _reachedEnd = true;
    emit changed();
}

void VideoTermsDialogState::loadDevices()
{
    _loadingDevices = true;
    // A rescan raises this from 1 to 2, so the answer of the first scan is dropped when it runs.
    const int scan = ++_scan;
    emit changed();
    // The scan answers on a later turn, as a real device listing would.
    QMetaObject::invokeMethod(
        this,
        [this, scan] {
            if (_closed || scan != _scan)
                return;
            const QList<VideoDeviceInfo> devices = enumerateVideoDevices();
            const VideoDeviceConfig saved = loadVideoDeviceConfig();
            const auto ofKind = [&devices](VideoDeviceInfo::Kind kind) {
                QList<VideoDeviceInfo> out;
                for (const VideoDeviceInfo& device : devices)
                    if (device.kind == kind)
                        out << device;
                return out;
            };
            _devices = devices;
            _selectedMic = pickInitial(ofKind(VideoDeviceInfo::Kind::Microphone), saved.microphoneId);
            _selectedCamera = pickInitial(ofKind(VideoDeviceInfo::Kind::Camera), saved.cameraId);
            _selectedSpeaker = pickInitial(ofKind(VideoDeviceInfo::Kind::Speaker), saved.speakerId);
            _loadingDevices = false;
            emit changed();
        },
        Qt::QueuedConnection);
}

void VideoTermsDialogState::select(VideoDeviceInfo::Kind kind, const std::optional<QString>& id)
{
    switch (kind) {
    case VideoDeviceInfo::Kind::Microphone:
        _selectedMic = id;
        break;
    case VideoDeviceInfo::Kind::Camera:
        _selectedCamera = id;
        break;
    case VideoDeviceInfo::Kind::Speaker:
        _selectedSpeaker = id;
        break;
    }
}

void VideoTermsDialogState::accept()
{
    if (!_reachedEnd)
        return;
    // An audio call reports no camera, although the scan may have picked one.
    _close(VideoTermsResult { true,
                              VideoDeviceConfig { _selectedMic, _audioOnly ? std::nullopt : _selectedCamera,
                                                  _selectedSpeaker } });
}

void VideoTermsDialogState::reject() { _close(VideoTermsResult {}); }

std::optional<QString> VideoTermsDialogState::pickInitial(const QList<VideoDeviceInfo>& devices,
                                                          const std::optional<QString>& saved)
{
    if (devices.isEmpty())
        return std::nullopt;
    // A saved device that is no longer listed is passed over in favour of the first.
    if (saved) {
        for (const VideoDeviceInfo& device : devices)
            if (device.id == *saved)
                return saved;
    }
    // A platform that lists devices proposes its first one.
    return devices.first().id;
}

bool VideoTermsDialogState::_has(VideoDeviceInfo::Kind kind) const
{
    for (const VideoDeviceInfo& device : _devices)
        if (device.kind == kind)
            return true;
    return false;
}

void VideoTermsDialogState::_close(const VideoTermsResult& result)
{
    if (_closed)
        return;
    // Set before the signal, so a slot that calls back into the dialog cannot report twice, and a
    // scan still waiting is discarded.
    _closed = true;
    emit finished(result);
}
