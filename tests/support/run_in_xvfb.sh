#!/usr/bin/env bash
# Runs a window test in a real X server started by xvfb-run. Without
# xvfb-run the test is skipped (exit 77), except under CI=true, where a
# missing service is a failure.
set -euo pipefail
if ! xvfb=$(command -v xvfb-run); then
  case "${CI:-}" in
    true|TRUE|True|1) echo "service not available: xvfb-run (Xvfb) is not installed"; exit 1 ;;
    *) echo "skipped: xvfb-run (Xvfb) is not installed"; exit 77 ;;
  esac
fi
export QT_QPA_PLATFORM=xcb
exec "$xvfb" -a -s "-screen 0 1280x1024x24" "$@"
