// Whole numbers stored in a fixed byte order, read from bytes the caller knows are there.
#pragma once

#include <cstdint>

namespace Platform {

// `count` bytes (1..4), most significant first.
constexpr std::uint32_t ReadBigEndian(const unsigned char* bytes, int count)
{
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

// `count` bytes (1..4), least significant first.
constexpr std::uint32_t ReadLittleEndian(const unsigned char* bytes, int count)
{
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

} // namespace Platform
