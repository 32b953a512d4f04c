#include "qml_test_engine.h"

#include <QQmlEngine>
#include <QQmlError>
#include <QTest>

void prepareQmlEngine(QQmlEngine& engine)
{
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QObject::connect(&engine, &QQmlEngine::warnings, &engine, [](const QList<QQmlError>& warnings) {
        for (const QQmlError& warning : warnings) {
            const QByteArray text = "QML warning: " + warning.toString().toUtf8();
            QTest::qFail(text.constData(), __FILE__, __LINE__);
        }
    });
}
