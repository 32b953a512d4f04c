#pragma once

// A QML engine as every test uses it: the application's QML modules on the
// import path, and every warning the engine reports (a binding to
// undefined, a type error, a binding loop, an unknown property, a failed
// component) fails the running test. A QML warning is a defect, so a test
// that shows a screen must not pass while the screen logs one.

class QQmlEngine;

void prepareQmlEngine(QQmlEngine& engine);
