// A glyph sheet: the desktop's glyph images drawn once at build time (tools/glyphsheet), for a
// backend that has no font engine. The index is text, one glyph a line (docs/web-assets.md); the
// sheet is a plane of coverage bytes. Strings are composed from it by the text grid
// (formats/text_grid.h) exactly as the desktop composes them from SDL2_ttf's glyphs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/text_grid.h"

namespace Platform {

class GlyphSheet {
public:
    GlyphSheet() = default;
    GlyphSheet(const GlyphSheet&) = delete;
    GlyphSheet& operator=(const GlyphSheet&) = delete;
    GlyphSheet(GlyphSheet&&) = default;
    GlyphSheet& operator=(GlyphSheet&&) = default;

    // The sheet's size as its index states it; false when the index has no valid "sheet" line.
    static bool SheetSize(std::string_view index, int& width, int& height);

    // Reads the index and copies the sheet's coverage (width x height bytes, top row first). False,
    // with the reason in `error` and the sheet left empty, for an index that does not fit the sheet.
    bool Load(std::string_view index, const std::uint8_t* coverage, int width, int height, std::string& error);

    // The glyph of `ch`. A character the sheet lacks is a blank cell, as a character the font lacks
    // is on the desktop.
    const GlyphImage& Find(char32_t ch) const;
    bool Has(char32_t ch) const;
    const std::vector<char32_t>& Characters() const { return characters; }

private:
    std::vector<std::uint8_t> pixels;
    std::vector<char32_t> characters; // ascending
    std::vector<GlyphImage> images;   // in the order of `characters`; ink points into `pixels`
};

} // namespace Platform
