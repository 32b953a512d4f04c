/*
 * Declares an empty QObject that QML_ELEMENT exposes to QML under its class name.
 */
#pragma once

class KnobState : public QObject {
    Q_OBJECT
    QML_ELEMENT
};
