#!/usr/bin/env bash
# The window smoke test in a real X server started by xvfb-run. Without
# xvfb-run the test is skipped (exit 77), except under CI=true, where a
# missing service is a failure.
set -euo pipefail
host="$1"; shot="$2"
here="$(cd "$(dirname "$0")" && pwd)"
if ! xvfb=$(command -v xvfb-run); then
  case "${CI:-}" in
    true|TRUE|True|1) echo "service not available: xvfb-run (Xvfb) is not installed"; exit 1 ;;
    *) echo "skipped: xvfb-run (Xvfb) is not installed"; exit 77 ;;
  esac
fi
exec "$xvfb" -a bash "$here/smoke_window.sh" "$host" "$shot"
