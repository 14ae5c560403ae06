// Text of the SDL backend: a fixed-pitch Japanese gothic through SDL2_ttf, laid out on a grid of
// 8-pixel half-width and 16-pixel full-width cells, each string rendered once into a cached texture.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include <SDL.h>
#include <SDL_ttf.h>

#include "backends/sdl/sdl_holders.h"
#include "formats/text_grid.h"

namespace Platform {

class SdlText {
public:
    static constexpr int CacheSize = 256;

    struct Glyph {
        SurfacePtr surface;    // white, alpha = coverage; null for a blank or missing glyph
        GlyphImage image;      // the surface's alpha as the text grid reads it
        bool provided = false; // the font has this character
    };

    SdlText() = default;
    ~SdlText() { Close(); }
    SdlText(const SdlText&) = delete;
    SdlText& operator=(const SdlText&) = delete;

    // Finds and opens the font. False when no usable font exists; text is then left out. Without a
    // renderer only glyphs can be asked for (the build's glyph sheet is drawn that way).
    bool Open(SDL_Renderer* renderer);
    void Close();

    // Draws white text modulated by `colour`, blended with `mode` and `alpha`.
    void Draw(int x, int y, SDL_Color colour, SDL_BlendMode mode, std::uint8_t alpha, const char* utf8);

    int RasterCount() const { return rasterCount; }

    // The glyph the desktop draws for `ch`; valid until the next Draw or Close.
    const Glyph& GlyphFor(char32_t ch);
    // The font file opened and its family name.
    const std::string& FontPath() const { return fontPath; }
    const std::string& FontFamily() const { return fontFamily; }

private:
    struct Entry {
        std::string text;
        TexturePtr texture;
        int width = 0;
        int height = 0;
        std::uint64_t lastUse = 0;
        bool used = false;
    };
    Entry& Lookup(std::string_view text);
    void Rasterise(Entry& entry);
    void DropGlyphs();

    SDL_Renderer* renderer = nullptr;
    struct FontCloser {
        void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
    };
    std::unique_ptr<TTF_Font, FontCloser> font;
    std::string fontPath;
    std::string fontFamily;
    bool ttfStarted = false;
    int rasterCount = 0;
    std::uint64_t useClock = 0;
    std::array<Entry, CacheSize> entries;
    // Keys view the text held by the entries.
    std::unordered_map<std::string_view, int> index;
    std::unordered_map<char32_t, Glyph> glyphs;
};

} // namespace Platform
