#pragma once

#include "app_export.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What the share dialog shows: the network's web-chat address, the same
// text in the QR code and under it.
class APP_EXPORT ShareAppState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString address READ address CONSTANT)

public:
    explicit ShareAppState(QObject* parent = nullptr);
    QString address() const { return _address; }

private:
    QString _address;
};
