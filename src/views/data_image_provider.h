#pragma once

#include "app_export.h"

#include <QQuickImageProvider>
#include <QString>
#include <QUrl>

class QQmlEngine;

// "image://dataimage/<data address, percent-encoded>": the picture of an
// inline "data:image/…;base64,…" address of a message, decoded at the size
// the Image asks for (at most the data-image box), so a small payload that
// declares a huge picture is refused instead of allocated. A payload that
// does not decode answers an empty picture: the Image reports an error and
// the view shows the broken-image placeholder.
class APP_EXPORT DataImageProvider final : public QQuickImageProvider {
public:
    static constexpr char kProviderId[] = "dataimage";

    DataImageProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

    // Adds the provider to `engine` unless it has one already.
    static void install(QQmlEngine& engine);
    static QUrl url(const QString& dataAddress);
};
