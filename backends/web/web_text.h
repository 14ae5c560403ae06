// Text of the browser backend: composed from the build's glyph sheet as the desktop composes it from
// its font, each text and colour once into a picture that web_text.js keeps; the last few are kept,
// so a steady frame composes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/glyph_sheet.h"
#include "platform/platform.h"

namespace Platform {

class WebText {
public:
    // Loads the glyph sheet; on failure `error` says why and no text is drawn.
    bool Load(std::string& error);
    // From here until Close the texts are drawn.
    void Open() { open = true; }
    void Close() { open = false; }

    // Draws `text` in `rgb` (the colour as drawn: already under the brightness).
    void Draw(int x, int y, Color rgb, const char* text);

private:
    int Picture(const char* text, Color rgb, int& width, int& height);

    GlyphSheet glyphs;
    bool haveGlyphs = false;
    bool open = false;
    struct Slot {
        std::string text;
        Color rgb = 0;
        int width = 0, height = 0;
        unsigned lastUse = 0; // 0: empty
    };
    static constexpr int Slots = 64;
    Slot slots[Slots];
    unsigned clock = 0;
    std::vector<std::uint8_t> coverage, pixels;
};

} // namespace Platform
