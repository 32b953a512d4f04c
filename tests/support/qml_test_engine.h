#pragma once

// A QML engine as every test uses it: the application's QML modules on the
// import path.

class QQmlEngine;

void prepareQmlEngine(QQmlEngine& engine);
