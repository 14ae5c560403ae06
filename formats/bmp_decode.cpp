/*
 * Turns the bytes of a BMP file into 32-bit pixels. DecodeBmp reads and checks the header, then
 * sets up the channel masks or the palette, then makes sure the pixel data lies inside the file,
 * and only then writes to `out`, so a refused file leaves it as it was. Pixels of up to 8 bits go
 * through the palette, 24-bit ones are assembled byte by byte, and 16- and 32-bit ones are split
 * by four Channel objects.
 */
#include "formats/bmp_decode.h"

#include <bit>

#include "formats/byte_order.h"
#include "formats/image_header.h"

namespace Platform {

namespace {

constexpr std::uint32_t CompressionNone = 0;
constexpr std::uint32_t CompressionBitFields = 3;
constexpr std::uint32_t CompressionAlphaBitFields = 6;

// One channel of a bit-field pixel, widened to 8 bits (a 5-bit 31 becomes 255).
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    explicit Channel(std::uint32_t m) : mask(m)
    {
        // A zero mask stands for an absent channel and leaves shift and bits at 0.
        if (mask) {
            shift = std::countr_zero(mask);
            bits = std::popcount(mask);
        }
    }
    // Adding 1 to an unbroken run of ones clears it, so 0x1F & 0x20 is 0, while the broken 0x1B &
    // 0x1C leaves 0x18. Get depends on this check, because `bits` is a plain count of ones and
    // equals the channel's width only when they are adjacent.
    bool Contiguous() const { return !mask || ((mask >> shift) & ((mask >> shift) + 1)) == 0; }
    std::uint32_t Get(std::uint32_t pixel) const
    {
        // Without this, an absent channel would divide by a `max` of 0.
        if (!mask)
            return 0;
        const std::uint32_t value = (pixel & mask) >> shift;
        // Shifting a 32-bit one by 32 is undefined, so a mask that fills the whole pixel gets its
        // maximum directly.
        const std::uint32_t max = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
        // Adding half of `max` rounds to the nearest value: a 5-bit 16 gives (4080 + 15) / 31 =
        // 132. The product needs 64 bits because a wide channel times 255 overflows 32.
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(value) * 255 + max / 2) / max);
    }
};

} // namespace

bool DecodeBmp(const unsigned char* bytes, std::size_t size, DecodedPicture& out)
{
    // 26 is the 14-byte file header plus the smallest information header, 12 bytes, so the two
    // reads below and all the fields of the old header are in bounds.
    if (!bytes || size < 26 || bytes[0] != 'B' || bytes[1] != 'M')
        return false;
    const std::uint32_t dataOffset = ReadLittleEndian(bytes + 10, 4);
    const std::uint32_t headerSize = ReadLittleEndian(bytes + 14, 4);
    const bool core = headerSize == 12; // the old OS/2 header: 16-bit sides, 3-byte palette entries
    if (!core && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 && headerSize != 124)
        return false;
    if (size < 14 + static_cast<std::size_t>(headerSize))
        return false;

    // Wider than the stored 32-bit fields, so that negating a height of -2147483648 further down
    // cannot overflow.
    long long width, height;
    std::uint32_t bitsPerPixel, compression = CompressionNone, coloursUsed = 0;
    if (core) {
        width = ReadLittleEndian(bytes + 18, 2);
        height = ReadLittleEndian(bytes + 20, 2);
        bitsPerPixel = ReadLittleEndian(bytes + 24, 2);
    } else {
        width = static_cast<std::int32_t>(ReadLittleEndian(bytes + 18, 4));
        height = static_cast<std::int32_t>(ReadLittleEndian(bytes + 22, 4));
        bitsPerPixel = ReadLittleEndian(bytes + 28, 2);
        compression = ReadLittleEndian(bytes + 30, 4);
        coloursUsed = ReadLittleEndian(bytes + 46, 4);
    }
    const bool topDown = height < 0;
    if (topDown)
        height = -height;
    // Must come before the sizes computed from the sides, which are cast to unsigned: a negative
    // width would turn into a huge one there.
    if (width < 1 || height < 1 || width > MaxImageSide || height > MaxImageSide)
        return false;
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 24 &&
        bitsPerPixel != 32)
        return false;
    const bool bitFields = compression == CompressionBitFields || compression == CompressionAlphaBitFields;
    if (compression != CompressionNone && !(bitFields && (bitsPerPixel == 16 || bitsPerPixel == 32)))
        return false;

    // Masks: given in the header from version 3 on, after a 40-byte header otherwise.
    std::uint32_t redMask = 0x00FF0000, greenMask = 0x0000FF00, blueMask = 0x000000FF, alphaMask = 0;
    bool alphaGiven = false;
    if (bitsPerPixel == 16) {
        redMask = 0x7C00;
        greenMask = 0x03E0;
        blueMask = 0x001F;
    }
    std::size_t afterHeader = 14 + headerSize;
    if (bitFields) {
        const std::size_t masks = compression == CompressionAlphaBitFields ? 4 : 3;
        // After a 40-byte header the masks are extra bytes that may be cut off, and whatever
        // follows starts after them. The longer headers already contain them, and alpha only from
        // 56 bytes on: 14 + 52 ends at 66, just where the alpha mask would begin.
        if (headerSize == 40) {
            if (size < afterHeader + 4 * masks)
                return false;
            alphaGiven = masks == 4;
            afterHeader += 4 * masks;
        } else {
            alphaGiven = headerSize >= 56;
        }
        // Offset 54 is right for both layouts, since it is also where a 40-byte header ends.
        redMask = ReadLittleEndian(bytes + 54, 4);
        greenMask = ReadLittleEndian(bytes + 58, 4);
        blueMask = ReadLittleEndian(bytes + 62, 4);
        alphaMask = alphaGiven ? ReadLittleEndian(bytes + 66, 4) : 0;
    } else if (bitsPerPixel == 32) {
        // A plain 32-bit file keeps alpha in its fourth byte, or nothing there at all (all zero).
        alphaMask = 0xFF000000;
    }
    const Channel red(redMask), green(greenMask), blue(blueMask), alpha(alphaMask);
    if (!red.Contiguous() || !green.Contiguous() || !blue.Contiguous() || !alpha.Contiguous())
        return false;

    std::uint32_t palette[256] = {};
    if (bitsPerPixel <= 8) {
        const std::uint32_t room = 1u << bitsPerPixel;
        // Entries are 3 bytes in the old format, 4 otherwise. For example, an old 8-bit file whose
        // pixels start at 74 has 74 - 26 = 48 palette bytes, hence 16 entries instead of 256.
        const std::size_t entrySize = core ? 3 : 4;
        // A count of 0 means a full palette, and one beyond the depth is cut to it: 200 colours at
        // 4 bits become 16.
        std::uint32_t entries = coloursUsed == 0 || coloursUsed > room ? room : coloursUsed;
        // The old header names no count: the palette is what stands before the pixels.
        if (core && dataOffset > afterHeader && (dataOffset - afterHeader) / entrySize < entries)
            entries = static_cast<std::uint32_t>((dataOffset - afterHeader) / entrySize);
        if (size < afterHeader + entries * entrySize)
            return false;
        for (std::uint32_t i = 0; i < entries; ++i) {
            // Entries are stored blue, green, red; a fourth byte, where there is one, is ignored
            // and the colour made opaque.
            const unsigned char* e = bytes + afterHeader + i * entrySize;
            palette[i] =
                0xFF000000u | static_cast<std::uint32_t>(e[2]) << 16 | static_cast<std::uint32_t>(e[1]) << 8 | e[0];
        }
        // Pixels may still name an index past the stored entries; those come out opaque black
        // rather than transparent.
        for (std::uint32_t i = entries; i < room; ++i)
            palette[i] = 0xFF000000u;
    }

    // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits are 120 bits, and (120 + 31) /
    // 32 * 4 gives 16 bytes for 15 used.
    const std::size_t stride = (static_cast<std::size_t>(width) * bitsPerPixel + 31) / 32 * 4;
    const std::size_t dataSize = stride * static_cast<std::size_t>(height);
    // The offset is compared first so that the subtraction cannot wrap around.
    if (dataOffset > size || size - dataOffset < dataSize)
        return false;

    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    bool anyAlpha = false;
    for (long long row = 0; row < height; ++row) {
        const unsigned char* src = bytes + dataOffset + stride * static_cast<std::size_t>(row);
        // A positive height means the bottom row comes first in the file, so file row 0 lands in
        // the last output row.
        const long long y = topDown ? row : height - 1 - row;
        std::uint32_t* dst = out.pixels.data() + static_cast<std::size_t>(y * width);
        for (long long x = 0; x < width; ++x) {
            std::uint32_t pixel;
            switch (bitsPerPixel) {
            // The leftmost pixel sits in the highest bits: x = 0 is shifted down by 7 here, and by
            // 4 in the 4-bit case.
            case 1: pixel = palette[src[x >> 3] >> (7 - (x & 7)) & 1]; break;
            case 4: pixel = palette[src[x >> 1] >> (x & 1 ? 0 : 4) & 0xF]; break;
            case 8: pixel = palette[src[x]]; break;
            case 24:
                pixel = 0xFF000000u | static_cast<std::uint32_t>(src[3 * x + 2]) << 16 |
                        static_cast<std::uint32_t>(src[3 * x + 1]) << 8 | src[3 * x];
                break;
            default: {
                const std::uint32_t raw =
                    bitsPerPixel == 16 ? ReadLittleEndian(src + 2 * x, 2) : ReadLittleEndian(src + 4 * x, 4);
                const std::uint32_t a = alpha.mask ? alpha.Get(raw) : 255;
                // Remembers whether some pixel had a non-zero alpha, which decides after the loop
                // if the channel is kept.
                anyAlpha = anyAlpha || (alpha.mask && a != 0);
                pixel = a << 24 | red.Get(raw) << 16 | green.Get(raw) << 8 | blue.Get(raw);
                break;
            }
            }
            dst[x] = pixel;
        }
    }
    // An alpha byte that is zero everywhere was never meant as transparency: the picture is opaque.
    if (alpha.mask && !anyAlpha)
        for (std::uint32_t& p : out.pixels)
            p |= 0xFF000000u;
    return true;
}

} // namespace Platform
