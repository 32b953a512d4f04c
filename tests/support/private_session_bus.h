#pragma once

// A session bus of the test process's own: a dbus-daemon with no service
// activation (a name nobody owns fails at once), started before anything
// in the process reaches for the session bus, and stopped when the process
// ends. DBUS_SESSION_BUS_ADDRESS points at it from then on, so the
// process's session connection and any stand-in service meet there and
// never on the desktop's bus.
//
// Start it before the application object, at namespace scope of the test
// file: it starts when the test program runs this test, before the test's
// application object, and not for the program's other tests.
//
//     WL_PRIVATE_SESSION_BUS();
//     ...
//     void initTestCase() { WL_REQUIRE_SERVICE(PrivateSessionBus::isRunning(), qPrintable(PrivateSessionBus::errorString())); }

#include "test_main.h"

#include <QString>

class PrivateSessionBus {
public:
    // Starts the bus once per process (later calls report the first one).
    // False when dbus-daemon cannot be started.
    static bool start();
    static bool isRunning();
    // Empty unless started.
    static QString address();
    static QString errorString();
};

#define WL_PRIVATE_SESSION_BUS()                                                          \
    static const ::wl::testing::BeforeTest WL_TEST_CONCAT(wlPrivateSessionBus, __LINE__)( \
        __FILE__, [] { PrivateSessionBus::start(); })
