#pragma once

// The main() of a Qt Quick Test over this folder's tst_<name>.qml: the Basic
// style (as the host program shows the screens), only that test's own QML
// file (others sit next to it), and `Setup`'s slots for the engine.

#include "qml_test_engine.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQuickStyle>
#include <QString>
#include <QtQuickTest/quicktest.h>

template <typename Setup>
int runQuickTest(int argc, char** argv, const char* name)
{
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QString qmlDir = qEnvironmentVariable("WYRMLIGHT_SOURCE_DIR");
    qmlDir = qmlDir.isEmpty() ? QFileInfo(QStringLiteral(__FILE__)).absolutePath() : qmlDir + QStringLiteral("/tests/qml");
    const QByteArray qmlFile = QDir(qmlDir).filePath(QLatin1String(name) + QStringLiteral(".qml")).toLocal8Bit();
    QGuiApplication app(argc, argv);
    qml_warnings::failAtOnce();
    Setup setup;
    return quick_test_main_with_setup(argc, argv, name, qmlFile.constData(), &setup);
}
