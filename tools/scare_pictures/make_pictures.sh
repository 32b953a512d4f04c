#!/usr/bin/env bash
# Draws the seasonal scare pictures again and writes them into assets/img/
# (the hooded figure's four frames, the spider, the cockroach and the hand on
# the glass). Run by hand when a drawing changes, look at the result, and
# commit the files.
#
#   tools/scare_pictures/make_pictures.sh
#
# Needs Qt 6 (the build's packages) and its WebP image plugin
# (qt6-image-formats-plugins, installed by scripts/bootstrap).
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
ROOT="$(cd "$HERE/../.." && pwd)"
BUILD="$(mktemp -d)"
trap 'rm -rf "$BUILD"' EXIT
cmake -S "$HERE" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" >/dev/null
mkdir -p "$ROOT/assets/img"
QT_QPA_PLATFORM=offscreen "$BUILD/scare_pictures" "$ROOT/assets/img"
