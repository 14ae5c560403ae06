/*
 * Decodes one character: the lead byte gives the length and top bits, each continuation byte adds
 * six more, and the finished value is then checked for range.
 */
#include "board/utf8.h"

namespace Board {

int NextUtf8(const unsigned char* bytes, std::size_t size, std::size_t i, std::uint32_t& point)
{
    const unsigned char c = bytes[i];
    if (c < 0x80) {
        point = c;
        return 1;
    }
    int length = 0;
    if ((c & 0xe0) == 0xc0) {
        length = 2;
        point = c & 0x1f;
    } else if ((c & 0xf0) == 0xe0) {
        length = 3;
        point = c & 0x0f;
    } else if ((c & 0xf8) == 0xf0) {
        length = 4;
        point = c & 0x07;
    } else {
        return 0;
    }
    if (i + static_cast<std::size_t>(length) > size)
        return 0;
    for (int k = 1; k < length; ++k) {
        if ((bytes[i + k] & 0xc0) != 0x80)
            return 0;
        point = point << 6 | (bytes[i + k] & 0x3f);
    }
    // Indexed by length, the lowest value that needs that many bytes: C0 AF decodes to 0x2F, below
    // 0x80, so it is refused.
    static const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < smallest[length] || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff))
        return 0;
    return length;
}

} // namespace Board
