#include "board/player_name.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "board/utf8.h"

namespace Board {

namespace {

// Decodes strict UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool Decode(const std::string& text, std::vector<std::uint32_t>& points)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size;) {
        std::uint32_t point = 0;
        const int length = NextUtf8(bytes, size, i, point);
        if (length == 0)
            return false;
        points.push_back(point);
        i += static_cast<std::size_t>(length);
    }
    return true;
}

// clang-format off
// Ranges of code points a name may not hold, each [first, last].
constexpr std::uint32_t Refused[][2] = {
    {0x0000, 0x001f}, {0x007f, 0x009f},   // C0, DEL, C1 controls
    {0x00a0, 0x00a0}, {0x00ad, 0x00ad},   // no-break space, soft hyphen
    {0x034f, 0x034f},                     // combining grapheme joiner
    {0x061c, 0x061c},                     // Arabic letter mark
    {0x115f, 0x1160},                     // Hangul fillers
    {0x1680, 0x1680},                     // Ogham space
    {0x17b4, 0x17b5},                     // Khmer invisible vowels
    {0x180b, 0x180f},                     // Mongolian variation selectors, vowel separator
    {0x2000, 0x200f},                     // the typographic spaces, zero-width characters, LRM, RLM
    {0x2028, 0x202f},                     // line and paragraph separators, bidirectional embeddings
    {0x205f, 0x206f},                     // medium space, word joiner, invisible operators, isolates
    {0x2800, 0x2800},                     // Braille blank
    {0x3000, 0x3000},                     // ideographic space
    {0x3164, 0x3164},                     // Hangul filler
    {0xd800, 0xf8ff},                     // surrogates, private use
    {0xfdd0, 0xfdef},                     // non-characters
    {0xfe00, 0xfe0f},                     // variation selectors
    {0xfeff, 0xfeff},                     // byte order mark, zero-width no-break space
    {0xffa0, 0xffa0},                     // half-width Hangul filler
    {0xfff0, 0xfffc},                     // interlinear annotation, object replacement
    {0x1bca0, 0x1bca3},                   // shorthand format controls
    {0x1d173, 0x1d17a},                   // musical format controls
    {0xe0000, 0xe0fff},                   // tags, variation selectors supplement
    {0xf0000, 0x10ffff},                  // private use planes
};
// clang-format on

bool Allowed(std::uint32_t point)
{
    if ((point & 0xfffe) == 0xfffe) // U+xxFFFE and U+xxFFFF are non-characters on every plane
        return false;
    for (const auto& range : Refused) {
        if (point >= range[0] && point <= range[1])
            return false;
    }
    return true;
}

void Encode(std::uint32_t point, std::string& text)
{
    if (point < 0x80) {
        text += static_cast<char>(point);
    } else if (point < 0x800) {
        text += static_cast<char>(0xc0 | point >> 6);
        text += static_cast<char>(0x80 | (point & 0x3f));
    } else if (point < 0x10000) {
        text += static_cast<char>(0xe0 | point >> 12);
        text += static_cast<char>(0x80 | (point >> 6 & 0x3f));
        text += static_cast<char>(0x80 | (point & 0x3f));
    } else {
        text += static_cast<char>(0xf0 | point >> 18);
        text += static_cast<char>(0x80 | (point >> 12 & 0x3f));
        text += static_cast<char>(0x80 | (point >> 6 & 0x3f));
        text += static_cast<char>(0x80 | (point & 0x3f));
    }
}

} // namespace

bool CleanPlayerName(const std::string& raw, std::string& name, std::string& why)
{
    // Far longer than any name: refused before it is decoded.
    if (raw.size() > 4 * MaxNameCharacters + 64) {
        why = "the name is longer than " + std::to_string(MaxNameCharacters) + " characters";
        return false;
    }
    std::vector<std::uint32_t> points;
    if (!Decode(raw, points)) {
        why = "the name is not valid UTF-8";
        return false;
    }
    for (std::uint32_t point : points) {
        if (!Allowed(point)) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(point));
            why = std::string("the name holds an invisible or control character (") + code + ")";
            return false;
        }
    }
    std::size_t first = 0;
    std::size_t last = points.size();
    while (first < last && points[first] == ' ')
        ++first;
    while (last > first && points[last - 1] == ' ')
        --last;
    if (last == first) {
        why = "the name is empty";
        return false;
    }
    if (last - first > static_cast<std::size_t>(MaxNameCharacters)) {
        why = "the name is longer than " + std::to_string(MaxNameCharacters) + " characters";
        return false;
    }
    name.clear();
    for (std::size_t i = first; i < last; ++i)
        Encode(points[i], name);
    return true;
}

} // namespace Board
