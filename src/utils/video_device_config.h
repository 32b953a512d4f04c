#pragma once

// The microphone, camera and speaker chosen for calls. This desktop build
// has no device listing of its own: calls use the platform's default
// devices, so the scan finds nothing and the choice is kept nowhere.

#include "app_export.h"

#include <QList>
#include <QString>

#include <optional>

struct VideoDeviceConfig {
    std::optional<QString> microphoneId;
    std::optional<QString> cameraId; // always none for an audio-only call
    std::optional<QString> speakerId;
    bool operator==(const VideoDeviceConfig&) const = default;
};

struct VideoDeviceInfo {
    enum class Kind {
        Microphone,
        Camera,
        Speaker
    };
    QString id;
    QString label;
    Kind kind = Kind::Microphone;
    bool operator==(const VideoDeviceInfo&) const = default;
};

// The devices found; always empty here.
APP_EXPORT QList<VideoDeviceInfo> enumerateVideoDevices();
// The saved choice; without devices here.
APP_EXPORT VideoDeviceConfig loadVideoDeviceConfig();
// Stores the choice; nothing is stored here.
APP_EXPORT void saveVideoDeviceConfig(const VideoDeviceConfig& config);
