#pragma once

// The gift points service as QML sees it: the chat screen's, never made in
// QML.

#include "services/global_points_service.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

struct GlobalPointsServiceForeign {
    Q_GADGET
    QML_FOREIGN(GlobalPointsService)
    QML_NAMED_ELEMENT(GlobalPointsService)
    QML_UNCREATABLE("The chat screen owns its points.")
};
