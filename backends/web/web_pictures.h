// The browser backend's pictures and drawing: sheets decoded here and handed to web_pictures.js as
// canvases, cut into cells; the drawing state (brightness, blend, the transparent colour) every draw
// obeys, as the SDL backend's pictures do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace Platform {

class WebPictures {
public:
    // From here until Close the pictures can be loaded and drawn.
    void Start();
    void Close() { open = false; }

    void SetBrightness(int r, int g, int b);
    void SetBlendMode(int mode, int parameter);
    void SetTransparentColor(int r, int g, int b);
    // A colour as it is drawn: each channel times the brightness.
    Color Modulated(Color colour) const;

    // Decodes a picture file held in memory and cuts it into cells: 0 with one handle per cell, or -1.
    int Load(const unsigned char* bytes, std::size_t size, int cellCount, int across, int down, int cellWidth,
             int cellHeight, int* handles);

    void DrawImage(int x, int y, int image, int transparent);
    void DrawImageStretched(int x1, int y1, int x2, int y2, int image, int transparent);
    void DrawImageRotated(int x, int y, double scale, double angle, int image, int transparent, int mirror);
    void DrawImageRotatedAt(int x, int y, int cx, int cy, double scale, double angle, int image, int transparent,
                            int mirror);
    void DrawRect(int x1, int y1, int x2, int y2, Color colour, int filled);

private:
    struct Cell {
        int sheet; // the runtime's sheet number
        int x, y, w, h;
    };
    // A sheet's pixels, kept until its pictures have taken them (they are made after the frame that
    // loaded it, so that frame copies nothing).
    struct HeldPixels {
        int sheet;
        std::vector<std::uint32_t> opaque;
        std::vector<std::uint8_t> keyed;
    };
    void ReleaseTakenPixels();
    const Cell* FindCell(int image) const;
    void DrawCell(const Cell& cell, int transparent, double x, double y, double w, double h, double angle,
                  double pivotX, double pivotY, int mirror);

    bool open = false;
    std::uint32_t key = 0xFF00FF;
    int brightR = 255, brightG = 255, brightB = 255;
    std::vector<Cell> cells; // image handle h is cells[h - 1]
    std::vector<HeldPixels> held;
};

} // namespace Platform
