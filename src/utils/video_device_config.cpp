/*
 * Returns empty results for both reads and ignores what is saved.
 */
#include "utils/video_device_config.h"

QList<VideoDeviceInfo> enumerateVideoDevices() { return {}; }

VideoDeviceConfig loadVideoDeviceConfig() { return {}; }

void saveVideoDeviceConfig(const VideoDeviceConfig& config) { Q_UNUSED(config); }
