#!/usr/bin/env bash
# Draws the program's own local pictures again and writes them into
# assets/ (the animated emoji of the local picture ids, a GIF and its
# ".png" twin each, the crying avatar and the robot). Run by hand when a drawing
# changes, look at the result, and commit the files.
#
#   tools/emoji_pictures/make_pictures.sh
#
# Needs Qt 6 (the build's packages) and Debian's ffmpeg, which encodes the
# GIFs (apt-get install ffmpeg; it is not part of the build set).
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
ROOT="$(cd "$HERE/../.." && pwd)"
FFMPEG="${FFMPEG:-ffmpeg}"
if ! command -v "$FFMPEG" >/dev/null 2>&1; then
  echo "make_pictures: $FFMPEG not found (apt-get install ffmpeg)" >&2
  exit 2
fi
BUILD="$(mktemp -d)"
trap 'rm -rf "$BUILD"' EXIT
cmake -S "$HERE" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" >/dev/null
"$BUILD/emoji_pictures" "$ROOT/assets" "$(command -v "$FFMPEG")"
