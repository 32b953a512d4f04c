#pragma once

// A QML engine as every test uses it: the application's QML modules on the
// import path, and its warnings watched.
//
// A QML warning is a defect, so it fails the test: a binding to undefined, a
// type error, a binding loop, an unknown property, a required property left
// unset, an exception in a handler, a component that fails to build. Each
// one is recorded with the test function it came in and fails it as
//
//     FAIL!  : TstFoo::bar() Received a warning that resulted in a failure:
//     QML warning: qrc:/qt/qml/.../Row.qml:12:5: ...
//
// The failure is added through QTest::failOnWarning, which marks the
// running function failed without leaving it (a wait in progress finishes
// as it would). A warning outside any test function (while the program
// starts or tears down) cannot fail a function; at the end of the program
// every recorded warning is listed with its function and the program exits
// non-zero.
//
// Besides the engine's own warnings, messages of the "qml" and "js"
// categories (console.warn, console.error) and Qt's printed component errors
// (a line that starts with a .qml address) count too.
//
// The one exception: an image that fails to load because its source is
// unreachable or deliberately broken (see kAllowedImageErrors in
// qml_test_engine.cpp). Those are printed and pass.

#include <QString>

class QQmlEngine;

void prepareQmlEngine(QQmlEngine& engine);

namespace qml_warnings {

// Stops recording warnings of `engine` (a test that makes one on purpose and
// checks it itself).
void unwatch(QQmlEngine& engine);

// Whether `text` is a QML warning that passes (an image source that cannot
// load on purpose).
bool allowed(const QString& text);

} // namespace qml_warnings
