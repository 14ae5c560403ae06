// The SDL backend's pictures and drawing: image sheets as textures cut into cells, and the global drawing
// state (brightness as colour modulation, the blend mode, the transparent colour) every draw obeys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <SDL.h>

#include "platform/platform.h"
#include "backends/sdl/sdl_holders.h"

namespace Platform {

// Brightness and blending, global across frames; text is drawn under them too.
struct DrawState {
    std::uint8_t brightR = 255, brightG = 255, brightB = 255;
    int blendMode = BlendNone;
    std::uint8_t blendParam = 255;

    // A colour as it is drawn: each channel times the brightness.
    SDL_Color Modulate(Color colour) const;
};

class SdlImages {
public:
    void Open(SDL_Renderer* target) { renderer = target; }
    // Frees every sheet; handles given out before are no longer valid.
    void Close();

    void SetBrightness(int r, int g, int b);
    void SetBlendMode(int mode, int parameter);
    void SetTransparentColor(int r, int g, int b);
    const DrawState& State() const { return state; }

    // Decodes a picture file held in memory and cuts it into cells: 0 with one handle per cell, or -1.
    // `what` names the picture in the log.
    int Load(const void* bytes, std::size_t size, const char* what, int cellCount, int across, int down, int cellWidth,
             int cellHeight, int* handles);

    void DrawImage(int x, int y, int image, int transparent);
    void DrawImageStretched(int x1, int y1, int x2, int y2, int image, int transparent);
    void DrawImageRotated(int x, int y, double scale, double angle, int image, int transparent, int mirror);
    void DrawImageRotatedAt(int x, int y, int cx, int cy, double scale, double angle, int image, int transparent,
                            int mirror);
    void DrawRect(int x1, int y1, int x2, int y2, Color colour, int filled);

private:
    // One loaded picture. `keyed` has the transparent colour cut out (alpha 0); without a pixel of the
    // key colour there is no keyed copy and the opaque texture serves both.
    struct Sheet {
        TexturePtr opaque;
        TexturePtr keyed;
        bool keyedHasAlpha = false; // any pixel less than opaque: a keyed draw must blend
        SDL_Texture* Keyed() const { return keyed ? keyed.get() : opaque.get(); }
    };
    struct Cell {
        int sheet;
        int x, y, w, h;
    };

    const Cell* FindCell(int image) const;
    SDL_Texture* PrepareTexture(const Cell& cell, int transparent);
    void DrawCell(const Cell& cell, int transparent, double x, double y, double w, double h, double angleRad,
                  double pivotX, double pivotY, int mirror);

    SDL_Renderer* renderer = nullptr;
    DrawState state;
    std::uint8_t keyR = 255, keyG = 0, keyB = 255;
    std::vector<Sheet> sheets;
    std::vector<Cell> cells;
};

} // namespace Platform
