#pragma once

// A fast seeded hash for short keys that arrive with every line (message
// ids). Qt 6.4's qHash of strings and byte arrays is SipHash on Debian 12's
// build, about 140 ns for a 20-byte id: measured as a quarter of the
// engine's time per channel line, in the id index kept beside every
// conversation. This mixes eight bytes at a time (a few ns), keeping the
// per-process seed that QHash passes in.

#include <cstddef>
#include <cstdint>
#include <cstring>

inline size_t quickHash(const void* data, size_t size, size_t seed) noexcept
{
    constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
    const auto mix = [](uint64_t h) {
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        h *= 0xC4CEB9FE1A85EC53ull;
        h ^= h >> 33;
        return h;
    };
    const auto* p = static_cast<const unsigned char*>(data);
    uint64_t h = uint64_t(seed) ^ (uint64_t(size) * kMul);
    for (; size >= 8; p += 8, size -= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        h = (h ^ mix(word)) * kMul;
    }
    uint64_t tail = 0;
    std::memcpy(&tail, p, size);
    h = (h ^ mix(tail ^ (uint64_t(size) << 56))) * kMul;
    return size_t(mix(h));
}

#include <QByteArrayView>
#include <QHashSeed>

// A key hashed on every probe of its table should carry its hash: a probe
// that meets another key, and every key moved back when an entry is
// erased, then costs a comparison of two numbers instead of reading the
// key's bytes, which lie elsewhere in memory (a cache miss per key during
// a flood, when each line adds an id and drops the oldest). The hash is
// taken under the process's QHash seed, the one every table is given;
// qHash falls back to hashing the bytes for a table with any other seed.
struct HashedBytes {
    QByteArrayView bytes;
    size_t hash = 0;

    HashedBytes() = default;
    explicit HashedBytes(QByteArrayView b) noexcept
        : bytes(b)
        , hash(quickHash(b.data(), size_t(b.size()), QHashSeed::globalSeed()))
    {
    }
    // Equal bytes have equal hashes, so differing hashes settle most
    // comparisons without reading the bytes.
    friend bool operator==(const HashedBytes& a, const HashedBytes& b) noexcept
    {
        return a.hash == b.hash && a.bytes == b.bytes;
    }
    size_t hashFor(size_t seed) const noexcept
    {
        return seed == size_t(QHashSeed::globalSeed()) ? hash : quickHash(bytes.data(), size_t(bytes.size()), seed);
    }
};
