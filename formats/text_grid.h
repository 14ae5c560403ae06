// The text grid every backend lays strings out on: 8-pixel half-width and 16-pixel full-width
// cells, lines 16 pixels apart. A string becomes one coverage image built from glyph images; where
// neighbouring glyph images overlap, the larger coverage wins. The desktop builds its glyph images
// with SDL2_ttf, the browser cuts them from a glyph sheet drawn by the same code at build time.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace Platform {

constexpr int TextLineHeight = 16;
constexpr int TextHalfCell = 8;
constexpr int TextFullCell = 16;

// One code point from UTF-8 at `text[i]`, advancing i; a broken sequence gives U+FFFD for one byte.
char32_t NextCodePoint(std::string_view text, std::size_t& i);

// The cell of a character the font lacks: the East Asian wide ranges take a full cell.
bool WideByDefault(char32_t ch);

// Bytes of coverage (0..255), `step` bytes apart along a row, `pitch` bytes between rows.
struct CoveragePlane {
    std::uint8_t* bytes = nullptr;
    int pitch = 0;
    int step = 1;
    std::uint8_t& At(int x, int y) const { return bytes[y * pitch + x * step]; }
};

// A glyph as the grid sees it. Its image is `height` rows tall (0: no image, as for a space) and
// starts `offset` pixels right of the pen; only the inked box (left, top, width, rows) of the image
// is kept, in `ink`.
struct GlyphImage {
    int cell = TextHalfCell;
    int offset = 0;
    int height = 0;
    int left = 0, top = 0, width = 0, rows = 0;
    CoveragePlane ink;
};

struct TextExtent {
    int width = 0;
    int height = 0;
};

// The size of a string's image: the widest line by cells, and the lines 16 apart, the last one as
// tall as its tallest glyph image (some hang a row below the line). Control characters other than
// the line break take no room. `glyphOf(char32_t)` returns a GlyphImage.
template <class GlyphOf>
TextExtent MeasureText(std::string_view text, GlyphOf&& glyphOf)
{
    int lines = 1, lineWidth = 0, width = 0, tallest = TextLineHeight;
    for (std::size_t i = 0; i < text.size();) {
        const char32_t ch = NextCodePoint(text, i);
        if (ch == '\n') {
            ++lines;
            lineWidth = 0;
            continue;
        }
        if (ch < 0x20)
            continue;
        const GlyphImage& g = glyphOf(ch);
        lineWidth += g.cell;
        width = std::max(width, lineWidth);
        tallest = std::max(tallest, g.height);
    }
    if (width == 0)
        return {};
    return {width, (lines - 1) * TextLineHeight + tallest};
}

// Writes the string's coverage into `out`, which is `extent` in size and cleared to 0 beforehand.
template <class GlyphOf>
void ComposeText(std::string_view text, GlyphOf&& glyphOf, TextExtent extent, const CoveragePlane& out)
{
    int penX = 0, penY = 0;
    for (std::size_t i = 0; i < text.size();) {
        const char32_t ch = NextCodePoint(text, i);
        if (ch == '\n') {
            penX = 0;
            penY += TextLineHeight;
            continue;
        }
        if (ch < 0x20)
            continue;
        const GlyphImage& g = glyphOf(ch);
        const int left = penX + g.offset + g.left, top = penY + g.top;
        for (int row = 0; row < g.rows && top + row < extent.height; ++row)
            for (int col = 0; col < g.width && left + col < extent.width; ++col) {
                const std::uint8_t a = g.ink.At(col, row);
                std::uint8_t& d = out.At(left + col, top + row);
                d = std::max(d, a);
            }
        penX += g.cell;
    }
}

} // namespace Platform
