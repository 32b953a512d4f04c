#pragma once

#include "app_export.h"

#include <QObject>

#include <functional>
#include <memory>

// The audio player operations the radio needs for one network stream.
// (Filled in with the real player over Qt Multimedia.)
class APP_EXPORT StreamPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
};

using StreamPlayerFactory = std::function<std::unique_ptr<StreamPlayer>()>;
