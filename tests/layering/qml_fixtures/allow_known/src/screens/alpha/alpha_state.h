/*
 * Declares an empty QObject that QML_ELEMENT exposes to QML under its class name.
 */
#pragma once

class AlphaState : public QObject {
    Q_OBJECT
    QML_ELEMENT
};
