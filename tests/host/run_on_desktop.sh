#!/usr/bin/env bash
# Runs a test of the real host program on a desktop of its own: an X server
# (xvfb-run) and a D-Bus session whose accessibility bus (at-spi2-core) lets
# the test read the program's window as a screen reader does; xdotool is the
# person's pointer and keyboard. Without those tools the test is skipped
# (exit 77), except under CI=true, where a missing service is a failure.
set -euo pipefail
missing=()
command -v xvfb-run >/dev/null 2>&1 || missing+=("xvfb-run (xvfb)")
command -v dbus-run-session >/dev/null 2>&1 || missing+=("dbus-run-session (dbus)")
command -v xdotool >/dev/null 2>&1 || missing+=("xdotool")
[ -x /usr/libexec/at-spi-bus-launcher ] || missing+=("at-spi-bus-launcher (at-spi2-core)")
if [ ${#missing[@]} -gt 0 ]; then
  case "${CI:-}" in
    true|TRUE|True|1) echo "service not available: ${missing[*]}"; exit 1 ;;
    *) echo "skipped: not installed: ${missing[*]}"; exit 77 ;;
  esac
fi
a11y_service=/usr/share/dbus-1/services/org.a11y.Bus.service
[ -f "$a11y_service" ] || { echo "service not available: $a11y_service (at-spi2-core)"; exit 1; }
# The session's files (the accessibility bus's socket, anything a service
# started on the bus writes under HOME) go into a private folder, removed
# afterwards.
desktop=$(mktemp -d "${TMPDIR:-/tmp}/wl-desktop-XXXXXX")
trap 'rm -rf "$desktop"' EXIT
mkdir -m 700 "$desktop/runtime" "$desktop/home" "$desktop/services"
export XDG_RUNTIME_DIR="$desktop/runtime" HOME="$desktop/home"
unset AT_SPI_BUS_ADDRESS XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME
# A session bus that starts the accessibility bus and nothing else: no
# keyring (whose password prompt would cover the window), no portals, as on a
# desktop without them; the program then takes its "no keyring" path.
cp "$a11y_service" "$desktop/services/"
cat > "$desktop/session.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:tmpdir=$desktop/runtime</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$desktop/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session --config-file="$desktop/session.conf" -- "$@"
