#!/usr/bin/env bash
# Starts the host, lets it save its first frame to $2 and checks the title.
set -euo pipefail
host="$1"; shot="$2"
mkdir -p "$(dirname "$shot")"
rm -f "$shot"
out=$(WYRMLIGHT_SCREENSHOT="$shot" timeout 30 "$host" 2>&1) || { echo "$out"; echo "host failed"; exit 1; }
echo "$out"
grep -q '^window-title: Wyrmlight$' <<<"$out" || { echo "title not seen"; exit 1; }
[ -s "$shot" ] || { echo "no screenshot at $shot"; exit 1; }
echo "screenshot: $shot"
