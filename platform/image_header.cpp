/*
 * Judges a picture by its first bytes alone. BMP and PNG are told by their signatures, and their
 * sides, read at fixed offsets in each format's byte order, must lie in 1 to MaxImageSide. Bytes
 * of neither kind pass unjudged.
 */
#include "platform/image_header.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace Platform {

namespace {
std::int32_t LittleEndian32(const unsigned char* p)
{
    // Each byte is made unsigned 32-bit first, as a byte of 128 or more shifted by 24 would not
    // fit an int.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                     static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint32_t BigEndian32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}
// The wide parameter keeps a PNG side of 0x80000000 at 2147483648 instead of turning it negative.
bool SideOk(long long side) { return side >= 1 && side <= MaxImageSide; }
} // namespace

bool ImageHeaderSane(const unsigned char* bytes, std::size_t size)
{
    if (size >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
        // The height ends at byte 26 (offset 22 plus 4), so the reads below stay inside the
        // buffer.
        if (size < 26)
            return false;
        const std::int32_t headerSize = LittleEndian32(bytes + 14);
        if (headerSize == 12) // OS/2 header: 16-bit sides
            return SideOk(bytes[18] | bytes[19] << 8) && SideOk(bytes[20] | bytes[21] << 8);
        // height is negative for top-down pictures
        return SideOk(LittleEndian32(bytes + 18)) && SideOk(std::llabs(static_cast<long long>(LittleEndian32(bytes + 22))));
    }
    static const unsigned char PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= 8 && std::memcmp(bytes, PngSignature, 8) == 0) {
        if (size < 24)
            return false;
        return SideOk(BigEndian32(bytes + 16)) && SideOk(BigEndian32(bytes + 20));
    }
    return true;
}

} // namespace Platform
