#pragma once

#include <QByteArray>

// A looping 256 × 256 GIF of 20 frames at 100 ms, its hues and grain taken
// from `seed`: a small animated portrait for benchmarks to serve.
QByteArray makeSyntheticGif(int seed);
