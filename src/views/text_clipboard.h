#pragma once

#include "app_export.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The system clipboard for views that copy text the user did not type (a
// message's "Copiar", the conference link's copy button). Copying says
// nothing to the user.
class APP_EXPORT TextClipboard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit TextClipboard(QObject* parent = nullptr);

    // Puts `text` on the clipboard; nothing happens without one.
    Q_INVOKABLE static void setText(const QString& text);
};
