#pragma once

// Small pieces every integration test needs: a fresh loopback address per
// server, the "service required" rule, and settings pointing the client at
// a local server.

#include "config/deployment_settings.h"

#include <QHostAddress>
#include <QString>

#include <functional>

class QObject;
class QTcpServer;

// A loopback address (127.x.y.z) that no other call in this process returned
// and that other test processes running at the same time are very unlikely
// to use: it is derived from the process id plus a per-process counter.
// Never 127.0.0.1. Servers keep the standard ports (6667, 6697, 2002), so the
// address is what tells two servers apart.
QHostAddress uniqueLoopbackAddress();

// Calls `tryBind` with successive unique loopback addresses until it returns
// true (the listener is up) or `attempts` addresses were tried. Returns the
// address that worked, or a null QHostAddress.
QHostAddress bindOnUniqueLoopback(const std::function<bool(const QHostAddress&)>& tryBind, int attempts = 16);

// True when the environment variable CI is "true" (or "1").
bool isCi();

// The source tree root (WYRMLIGHT_SOURCE_DIR, set by wl_add_test); empty when
// unset.
QString sourceDir();

// The rule for tests that need a real peer (InspIRCd, keyring, audio): when
// `available` is false the current test is skipped, except under CI=true
// where it fails (a skip would count as a pass there). Returns `available`;
// the caller must return when it is false:
//
//     if (!requireService(fixture.start(), "InspIRCd")) return;
//
// or use WL_REQUIRE_SERVICE, which returns for you. Works in initTestCase()
// too (a skip or failure there covers the whole test class).
bool requireService(bool available, const char* what,
                    const char* file = __builtin_FILE(), int line = __builtin_LINE());

// `available` runs first; `what` is read only after it failed, so it can
// report the reason the start left behind:
//
//     WL_REQUIRE_SERVICE(_ircd->start(), qPrintable(_ircd->errorString()));
#define WL_REQUIRE_SERVICE(available, what)                    \
    do {                                                       \
        if (!(available)) {                                    \
            requireService(false, (what), __FILE__, __LINE__); \
            return;                                            \
        }                                                      \
    } while (false)

// The services' host of the test networks: the one the local network's
// services give their nicks (scripts/localnet), which a scripted server's
// service lines use too.
inline const QString kTestServicesHost = QStringLiteral("services.orbelnet.test");

// Delivered deployment settings with every IRC server host (alder, birch,
// cedar, larch, network) set to `address`, services/host set to
// kTestServicesHost and, when `caBundlePath` is not empty,
// tls/extra_ca_bundle set to it. Install it with
// DeploymentSettings::setInstance().
DeploymentSettings loopbackDeploymentSettings(const QHostAddress& address, const QString& caBundlePath = {});

// A listening server on `address` (a fresh unique loopback address when
// null) and `port` (0: any free port): plain TCP, or TLS with TestCa's
// certificate for that address. On success returns the server (child of
// `parent`) and sets `bound`; on failure returns nullptr and sets `error`.
QTcpServer* listenOnLoopback(QObject* parent, bool tls, const QHostAddress& address, quint16 port,
                             QHostAddress* bound, QString* error);
