// Whole numbers in the byte order of the engine's binary files (book,
// permanent hash, info file): little-endian, whatever the machine's own
// order, read and written byte by byte.
#pragma once

#include <cstdint>

inline std::uint16_t loadLittle16(const unsigned char *p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t loadLittle32(const unsigned char *p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint64_t loadLittle64(const unsigned char *p) {
    return static_cast<std::uint64_t>(loadLittle32(p)) |
           (static_cast<std::uint64_t>(loadLittle32(p + 4)) << 32);
}
inline void storeLittle16(unsigned char *p, std::uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
inline void storeLittle32(unsigned char *p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}
inline void storeLittle64(unsigned char *p, std::uint64_t v) {
    storeLittle32(p, static_cast<std::uint32_t>(v));
    storeLittle32(p + 4, static_cast<std::uint32_t>(v >> 32));
}
