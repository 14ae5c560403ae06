/*
 * Reads the declared width and height from fixed offsets of a BMP or PNG header and tests each
 * against MaxImageSide, without decoding anything.
 */
#include "formats/image_header.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "formats/byte_order.h"

namespace Platform {

namespace {
bool SideOk(long long side) { return side >= 1 && side <= MaxImageSide; }
// The result is long long so that llabs can take the magnitude of -2147483648, which a 32-bit int
// cannot hold; a height of -600 passes as 600.
long long Signed32(std::uint32_t value) { return static_cast<std::int32_t>(value); }
} // namespace

bool ImageHeaderSane(const unsigned char* bytes, std::size_t size)
{
    if (size >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
        // The height field ends at byte 26.
        if (size < 26)
            return false;
        if (ReadLittleEndian(bytes + 14, 4) == 12) // OS/2 header: 16-bit sides
            return SideOk(ReadLittleEndian(bytes + 18, 2)) && SideOk(ReadLittleEndian(bytes + 20, 2));
        // height is negative for top-down pictures
        return SideOk(Signed32(ReadLittleEndian(bytes + 18, 4))) &&
               SideOk(std::llabs(Signed32(ReadLittleEndian(bytes + 22, 4))));
    }
    static const unsigned char PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= 8 && std::memcmp(bytes, PngSignature, 8) == 0) {
        if (size < 24)
            return false;
        return SideOk(ReadBigEndian(bytes + 16, 4)) && SideOk(ReadBigEndian(bytes + 20, 4));
    }
    return true;
}

} // namespace Platform
