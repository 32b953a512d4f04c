#pragma once

// A QML engine as every test uses it: the application's QML modules on the
// import path, and its warnings watched.
//
// A QML warning is a defect, so it fails the test: a binding to undefined, a
// type error, a binding loop, an unknown property, a required property left
// unset, an exception in a handler, a component that fails to build. Each
// one is recorded with the test function it came in and printed as
// "QML warning: <file>:<line>:<column>: <message>". Where it fails:
// - a Quick test (failAtOnce()): that function, at once, as "Received a
//   warning that resulted in a failure: QML warning: ...";
// - a QTest fixture: at its checkpoint() (the screenshot fixture's
//   cleanup(), the window fixture's end), as "N QML warning(s) during this
//   test function";
// - in any case at the end of the program, which lists every recorded
//   warning with its function and exits non-zero.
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

// A Quick test (QML TestCase) fails the running function as soon as a
// warning comes: its waits do not stop on a failure. Call before the engine
// is made.
void failAtOnce();

// The safe point of a QTest fixture (its cleanup()): fails the current
// function, listing them, when warnings came since the last checkpoint.
// Failing at the warning itself would end every wait still running in the
// function (QTest's event loop returns at once once a test has failed).
bool checkpoint();

} // namespace qml_warnings
