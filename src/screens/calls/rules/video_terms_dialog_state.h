#pragma once

#include "app_export.h"
#include "utils/video_device_config.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What the rules dialog closes with. Refusing gives no devices.
struct VideoTermsResult {
    bool accepted = false;
    VideoDeviceConfig config;
    bool operator==(const VideoTermsResult&) const = default;
};

// The call rules and device dialog: the rules must be scrolled to their end
// before "Aceptar y entrar" works, and the device card lists what the scan
// found (nothing on this system: the call uses the default devices).
class APP_EXPORT VideoTermsDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the calls layer")
    Q_PROPERTY(bool audioOnly READ audioOnly CONSTANT)
    Q_PROPERTY(bool reachedEnd READ reachedEnd NOTIFY changed)
    Q_PROPERTY(bool loadingDevices READ loadingDevices NOTIFY changed)
    Q_PROPERTY(QString deviceCardTitle READ deviceCardTitle CONSTANT)
    Q_PROPERTY(bool hasMicrophones READ hasMicrophones NOTIFY changed)
    Q_PROPERTY(bool hasCameras READ hasCameras NOTIFY changed)
    Q_PROPERTY(bool hasSpeakers READ hasSpeakers NOTIFY changed)
    Q_PROPERTY(bool noDevices READ noDevices NOTIFY changed)
public:
    // How close to the end of the rules the accept button starts to work.
    static constexpr qreal kEndSlack = 50;

    explicit VideoTermsDialogState(bool audioOnly, QObject* parent = nullptr);

    bool audioOnly() const { return _audioOnly; }
    bool reachedEnd() const { return _reachedEnd; }
    bool loadingDevices() const { return _loadingDevices; }
    QString deviceCardTitle() const;
    bool hasMicrophones() const { return _has(VideoDeviceInfo::Kind::Microphone); }
    bool hasCameras() const { return _has(VideoDeviceInfo::Kind::Camera); }
    bool hasSpeakers() const { return _has(VideoDeviceInfo::Kind::Speaker); }
    bool noDevices() const { return !_loadingDevices && _devices.isEmpty(); }
    const std::optional<QString>& selectedCamera() const { return _selectedCamera; }

    // Every change of the rules' scroll position.
    Q_INVOKABLE void checkScrollPosition(qreal offset, qreal maxOffset);
    // "Volver a escanear", and the scan at opening.
    Q_INVOKABLE void loadDevices();
    // Picks a device of a kind by its identifier.
    void select(VideoDeviceInfo::Kind kind, const std::optional<QString>& id);
    Q_INVOKABLE void accept();
    Q_INVOKABLE void reject();

    static std::optional<QString> pickInitial(const QList<VideoDeviceInfo>& devices,
                                              const std::optional<QString>& saved);

signals:
    void changed();
    // Once: the dialog closes with this.
    void finished(const VideoTermsResult& result);

private:
    bool _has(VideoDeviceInfo::Kind kind) const;
    void _close(const VideoTermsResult& result);

    bool _audioOnly;
    bool _reachedEnd = false;
    bool _loadingDevices = true;
    bool _closed = false;
    int _scan = 0;
    QList<VideoDeviceInfo> _devices;
    std::optional<QString> _selectedMic;
    std::optional<QString> _selectedCamera;
    std::optional<QString> _selectedSpeaker;
};
