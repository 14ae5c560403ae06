/*
 * Turns UTF-8 strings into textures on a grid of half and full cells and copies them to the
 * renderer. Draw asks Lookup for the string's cache entry; a miss goes through Rasterise, which
 * measures and composes the text from glyphs that GlyphFor renders and keeps. The strings and the
 * glyphs are cached separately, so a new string made of known characters renders no glyph again.
 * Open must succeed before anything is drawn; until then Draw does nothing. The renderer is
 * borrowed, so Close has to run while it still exists, because the cached textures belong to it.
 */
#include "backends/sdl/sdl_text.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include <fontconfig/fontconfig.h>

#include "platform/file_read.h"

namespace Platform {

namespace {

// Glyph images kept between strings; past this many they are all dropped and made again on demand.
constexpr std::size_t GlyphLimit = 3000;

// Byte of the alpha channel within an ARGB8888 pixel.
constexpr int AlphaByte = SDL_BYTEORDER == SDL_LIL_ENDIAN ? 3 : 0;

struct FontFile {
    std::string path;
    int index = 0;
    std::string family;
};

// Asks fontconfig for `name`; with `exact` the match must carry that family name, since fontconfig
// quietly hands back some other font for a name it does not know.
bool MatchFont(const char* name, bool exact, FontFile& out)
{
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name));
    if (!pattern)
        return false;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return false;
    bool ok = false;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        FcChar8* family = nullptr;
        bool named = !exact;
        std::string first;
        // A font can carry several family names, for instance one per language, so an exact match
        // may be on any of them; the first is the one reported.
        for (int n = 0; FcPatternGetString(match, FC_FAMILY, n, &family) == FcResultMatch; ++n) {
            const char* f = reinterpret_cast<const char*>(family);
            if (n == 0)
                first = f;
            if (strcasecmp(f, name) == 0)
                named = true;
        }
        if (named) {
            int index = 0;
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            // The strings are copied here because fontconfig's own go with the pattern destroyed
            // below.
            out = {reinterpret_cast<const char*>(file), index, first};
            ok = true;
        }
    }
    FcPatternDestroy(match);
    return ok;
}

} // namespace

bool SdlText::Open(SDL_Renderer* target)
{
    // Also drops glyphs cached while no font was open, which GlyphFor records as not provided.
    Close();
    renderer = target;
    if (TTF_Init() != 0) {
        SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "SDL_ttf failed to start: %s", TTF_GetError());
        return false;
    }
    // Set before the later steps can fail, so that Close still balances TTF_Init after a partly
    // failed Open.
    ttfStarted = true;
    if (!FcInit()) {
        SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "fontconfig failed to start; no text");
        return false;
    }
    FontFile file;
    // The last try is a pattern rather than a family name, so no returned family could equal it
    // and the match is not exact.
    const bool found = MatchFont("IPAGothic", true, file) || MatchFont("IPAexGothic", true, file) ||
                       MatchFont("monospace:lang=ja", false, file);
    FcFini(); // the font's file is all we need from fontconfig
    if (!found) {
        SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION,
                    "No Japanese gothic font found (install fonts-ipafont-gothic); no text");
        return false;
    }
    if (strcasecmp(file.family.c_str(), "IPAGothic") != 0)
        SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "IPAGothic not found, using %s", file.family.c_str());
    // SDL_ttf sizes at 72 dpi, so 16 points is 16 pixels.
    // SDL_ttf opens the file itself; a FIFO or device in its place must not hang it.
    if (IsRegularFile(file.path.c_str()))
        font.reset(TTF_OpenFontIndex(file.path.c_str(), TextLineHeight, file.index));
    if (!font) {
        SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "Cannot open font %s: %s", file.path.c_str(), TTF_GetError());
        return false;
    }
    fontPath = file.path;
    fontFamily = file.family;
    SDL_LogVerbose(SDL_LOG_CATEGORY_CUSTOM, "Font %s (%s), height %d, ascent %d", file.family.c_str(),
                   file.path.c_str(), TTF_FontHeight(font.get()), TTF_FontAscent(font.get()));
    return true;
}

void SdlText::Close()
{
    for (Entry& e : entries)
        e = Entry{};
    index.clear();
    DropGlyphs();
    // The font has to be closed before TTF_Quit.
    font.reset();
    fontPath.clear();
    fontFamily.clear();
    if (ttfStarted)
        TTF_Quit();
    ttfStarted = false;
    renderer = nullptr;
}

void SdlText::DropGlyphs() { glyphs.clear(); }

void SdlText::Draw(int x, int y, SDL_Color colour, SDL_BlendMode mode, std::uint8_t alpha, const char* utf8)
{
    if (!font || !renderer || !utf8 || !*utf8)
        return;
    Entry& entry = Lookup(utf8);
    // Blank text and failed renderings stay cached without a texture, so they are not rasterised
    // again at each draw.
    if (!entry.texture)
        return;
    SDL_Texture* texture = entry.texture.get();
    // Set at every draw, since one texture serves the same string in different colours, blend
    // modes and alphas.
    SDL_SetTextureColorMod(texture, colour.r, colour.g, colour.b);
    SDL_SetTextureAlphaMod(texture, alpha);
    SDL_SetTextureBlendMode(texture, mode);
    SDL_Rect dst{x, y, entry.width, entry.height};
    SDL_RenderCopy(renderer, texture, nullptr, &dst);
}

SdlText::Entry& SdlText::Lookup(std::string_view text)
{
    if (auto it = index.find(text); it != index.end()) {
        Entry& hit = entries[it->second];
        hit.lastUse = ++useClock;
        return hit;
    }
    // Miss: take a free entry, else the least recently drawn one.
    int victim = 0;
    for (int i = 0; i < CacheSize; ++i) {
        if (!entries[i].used) {
            victim = i;
            break;
        }
        if (entries[i].lastUse < entries[victim].lastUse)
            victim = i;
    }
    Entry& entry = entries[victim];
    if (entry.used) {
        // The index key views entry.text, so it must be erased before the assignment below changes
        // those characters.
        index.erase(std::string_view(entry.text));
        entry.texture.reset();
    }
    entry.text.assign(text);
    entry.used = true;
    entry.lastUse = ++useClock;
    Rasterise(entry);
    index.emplace(std::string_view(entry.text), victim);
    return entry;
}

const SdlText::Glyph& SdlText::GlyphFor(char32_t ch)
{
    if (auto it = glyphs.find(ch); it != glyphs.end())
        return it->second;
    Glyph glyph;
    GlyphImage& image = glyph.image;
    int advance = 0;
    glyph.provided = font && TTF_GlyphIsProvided32(font.get(), ch) &&
                     TTF_GlyphMetrics32(font.get(), ch, nullptr, nullptr, nullptr, nullptr, &advance) == 0;
    if (glyph.provided) {
        // With 8 and 16 pixel cells, an advance of 6 gets a half cell and offset 1, 12 gets a full
        // cell and offset 2, and 20 gets a full cell and offset 0.
        image.cell = advance > TextHalfCell ? TextFullCell : TextHalfCell;
        // Centres a glyph whose advance is narrower than its cell.
        image.offset = advance < image.cell ? (image.cell - advance) / 2 : 0;
        // The ASCII and the ideographic space need only their cell, so no surface is made.
        if (ch != ' ' && ch != 0x3000) {
            SurfacePtr rendered(TTF_RenderGlyph32_Blended(font.get(), ch, SDL_Color{255, 255, 255, 255}));
            if (rendered && rendered->format->format != SDL_PIXELFORMAT_ARGB8888)
                rendered.reset(SDL_ConvertSurfaceFormat(rendered.get(), SDL_PIXELFORMAT_ARGB8888, 0));
            glyph.surface = std::move(rendered);
        }
        if (SDL_Surface* s = glyph.surface.get()) {
            image.height = image.rows = s->h;
            image.width = s->w;
            // Points into the surface's pixels, which stay put when the glyph is moved into the
            // map; 4 is the byte step from one pixel's alpha to the next.
            image.ink = {static_cast<std::uint8_t*>(s->pixels) + AlphaByte, s->pitch, 4};
        }
    } else {
        // A character the font lacks has no ink but still takes up a cell.
        image.cell = WideByDefault(ch) ? TextFullCell : TextHalfCell;
    }
    return glyphs.emplace(ch, std::move(glyph)).first->second;
}

void SdlText::Rasterise(Entry& entry)
{
    ++rasterCount;
    entry.texture.reset();
    entry.width = entry.height = 0;
    // Checked only before a string starts, so no glyph disappears while its text is being measured
    // or composed; one string may push the count past the limit.
    if (glyphs.size() > GlyphLimit)
        DropGlyphs();

    auto glyphOf = [this](char32_t ch) -> const GlyphImage& { return GlyphFor(ch).image; };
    const TextExtent extent = MeasureText(entry.text, glyphOf);
    if (extent.width == 0)
        return;
    const SurfacePtr surface(
        SDL_CreateRGBSurfaceWithFormat(0, extent.width, extent.height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!surface)
        return;
    // White everywhere, coverage in alpha.
    SDL_FillRect(surface.get(), nullptr, 0x00FFFFFF);
    ComposeText(entry.text, glyphOf, extent,
                CoveragePlane{static_cast<std::uint8_t*>(surface->pixels) + AlphaByte, surface->pitch, 4});
    entry.texture.reset(SDL_CreateTextureFromSurface(renderer, surface.get()));
    if (entry.texture) {
        entry.width = extent.width;
        entry.height = extent.height;
    }
}

} // namespace Platform
