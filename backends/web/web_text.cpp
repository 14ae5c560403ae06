/*
 * Composes text from a glyph sheet into RGBA pictures and has the page draw them. Load must
 * succeed and Open be called before Draw shows anything. Draw asks Picture for a slot, which
 * either finds the same text and colour among the kept ones or composes it into the slot unused
 * for longest. The slot numbers are shared with the page, whose pictures must stay in step with
 * the table here.
 */
#include "backends/web/web_text.h"

#include <string_view>

#include "formats/bmp_decode.h"
#include "formats/text_grid.h"
#include "platform/arguments.h"
#include "platform/file_read.h"

// Defined by web_text.js (an emscripten JS library: a missing one fails the link).
extern "C" {
void mimi_text_picture(int slot, const void* rgba, int width, int height);
void mimi_draw_text(int slot, int x, int y, int width, int height);
}

namespace Platform {

namespace {
constexpr const char* GlyphIndexFile = "/web/glyphs.txt";
constexpr const char* GlyphSheetFile = "/web/glyphs.bmp";
} // namespace

bool WebText::Load(std::string& error)
{
    std::vector<unsigned char> index, sheet;
    DecodedPicture picture;
    // Set beforehand to cover a failed read or decode; the glyph loader receives the same string
    // for its own failures.
    error = "the files are missing or broken";
    if (ReadWholeFile(GlyphIndexFile, MaxIniFileBytes, index) &&
        ReadWholeFile(GlyphSheetFile, MaxPictureFileBytes, sheet) && DecodeBmp(sheet.data(), sheet.size(), picture)) {
        // The sheet's grey level is the coverage.
        std::vector<std::uint8_t> levels(picture.pixels.size());
        // In a grey pixel the three channels are equal, so the red byte is enough.
        for (std::size_t i = 0; i < levels.size(); ++i)
            levels[i] = static_cast<std::uint8_t>(picture.pixels[i] >> 16);
        haveGlyphs = glyphs.Load(std::string_view(reinterpret_cast<const char*>(index.data()), index.size()),
                                 levels.data(), picture.width, picture.height, error);
    }
    return haveGlyphs;
}

void WebText::Draw(int x, int y, Color rgb, const char* text)
{
    if (!open || !haveGlyphs || !text || !*text)
        return;
    int width = 0, height = 0;
    const int slot = Picture(text, rgb, width, height);
    if (slot >= 0)
        mimi_draw_text(slot, x, y, width, height);
}

// The slot of the text's picture in that colour, composed now if no slot holds it; -1 for a text that
// shows nothing.
int WebText::Picture(const char* text, Color rgb, int& width, int& height)
{
    // Incremented before use, so the first stamp is 1 and 0 can go on meaning an empty slot.
    ++clock;
    int oldest = 0;
    for (int i = 0; i < Slots; ++i) {
        Slot& slot = slots[i];
        // The colour is part of the match, so the same text under another brightness takes a slot
        // of its own.
        if (slot.lastUse != 0 && slot.rgb == rgb && slot.text == text) {
            slot.lastUse = clock;
            width = slot.width;
            height = slot.height;
            return i;
        }
        // An empty slot has stamp 0, lower than a used one, so empty slots fill before a kept text
        // is replaced.
        if (slot.lastUse < slots[oldest].lastUse)
            oldest = i;
    }
    auto glyphOf = [this](char32_t ch) -> const GlyphImage& { return glyphs.Find(ch); };
    const TextExtent extent = MeasureText(text, glyphOf);
    // Leaving here, before a slot is written, means a text with nothing to show evicts nothing.
    if (extent.width <= 0 || extent.height <= 0)
        return -1;
    const std::size_t count = static_cast<std::size_t>(extent.width) * static_cast<std::size_t>(extent.height);
    // The buffer is reused between texts, so it has to be zeroed; pixels needs only a resize, as
    // the loop below writes each of its bytes.
    coverage.assign(count, 0);
    ComposeText(text, glyphOf, extent, CoveragePlane{coverage.data(), extent.width, 1});
    // The text's colour everywhere, its coverage as alpha.
    pixels.resize(count * 4);
    for (std::size_t i = 0; i < count; ++i) {
        pixels[4 * i] = static_cast<std::uint8_t>(rgb >> 16);
        pixels[4 * i + 1] = static_cast<std::uint8_t>(rgb >> 8);
        pixels[4 * i + 2] = static_cast<std::uint8_t>(rgb);
        pixels[4 * i + 3] = coverage[i];
    }
    mimi_text_picture(oldest, pixels.data(), extent.width, extent.height);
    Slot& slot = slots[oldest];
    slot.text = text;
    slot.rgb = rgb;
    slot.width = width = extent.width;
    slot.height = height = extent.height;
    slot.lastUse = clock;
    return oldest;
}

} // namespace Platform
