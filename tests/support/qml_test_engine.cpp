#include "qml_test_engine.h"

#include <QQmlEngine>
#include <QQmlError>
#include <QTest>

void prepareQmlEngine(QQmlEngine& engine)
{
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
}
