/*
 * Declares a gadget value type and a QObject type, each given its QML name explicitly.
 */
#pragma once

struct BetaCard {
    Q_GADGET
    QML_VALUE_TYPE(betaCard)
};

class BetaState : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(BetaState)
};
