/*
 * Decodes UTF-8 one code point at a time and gives the default cell width of a character.
 * NextCodePoint needs i to be inside the text.
 */
#include "formats/text_grid.h"

namespace Platform {

char32_t NextCodePoint(std::string_view text, std::size_t& i)
{
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    int extra = lead < 0x80             ? 0
                : (lead & 0xE0) == 0xC0 ? 1
                : (lead & 0xF0) == 0xE0 ? 2
                : (lead & 0xF8) == 0xF0 ? 3
                                        : -1;
    if (extra < 0) {
        ++i;
        return 0xFFFD;
    }
    // The mask keeps the lead byte's payload bits: E3 81 82 starts with 3, then becomes 0xC1, then
    // 0x3042.
    char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        if (i + k >= text.size() || (byte(i + k) & 0xC0) != 0x80) {
            // Only the lead byte is skipped, so the byte that broke the sequence is decoded afresh
            // by the next call.
            ++i;
            return 0xFFFD;
        }
        cp = cp << 6 | (byte(i + k) & 0x3F);
    }
    i += extra + 1;
    return cp;
}

bool WideByDefault(char32_t ch)
{
    if (ch >= 0xFF61 && ch <= 0xFFDC)
        return false; // half-width katakana and hangul
    return ch >= 0x1100;
}

} // namespace Platform
