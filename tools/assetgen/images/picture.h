// A sheet of equally sized cells drawn with Cairo, turned into the 24-bit pixels the game loads.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

namespace Assetgen::Images {

// What stands behind the drawing once it is flattened.
enum class Backing {
    Magenta, // sprites: hard edges on the colour key
    Black,   // additive effects: soft light on black
    Opaque,  // full pictures: every pixel painted
};

struct Rgb {
    double r, g, b;
};
constexpr Rgb Hex(std::uint32_t v) { return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0}; }

// Owns a cairo_t for one drawing and destroys it at the end of the scope.
class Pen {
public:
    explicit Pen(cairo_t* cr) : cr_(cr) {}
    ~Pen() { cairo_destroy(cr_); }
    Pen(const Pen&) = delete;
    Pen& operator=(const Pen&) = delete;
    operator cairo_t*() const { return cr_; }

private:
    cairo_t* cr_;
};

class Picture {
public:
    Picture(int cellWidth, int cellHeight, int across, int down, Backing backing);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    int Width() const { return cellWidth_ * across_; }
    int Height() const { return cellHeight_ * down_; }
    int CellWidth() const { return cellWidth_; }
    int CellHeight() const { return cellHeight_; }
    int Cells() const { return across_ * down_; }

    // A context whose origin is the top-left corner of cell k, clipped to the cell.
    cairo_t* Cell(int k);
    // A context over the whole sheet.
    cairo_t* Whole();
    cairo_surface_t* Surface() const { return surface_; }

    // Sprites: every pixel becomes either fully opaque (alpha >= 128, colour un-premultiplied)
    // or fully transparent, and each cell's silhouette gets a one-pixel outline of that colour.
    void Harden();
    void Outline(Rgb colour);
    // Light on black: pixels no brighter than `floor` (0-255) go black and the rest are stretched
    // back to full range, so nothing dim is left to show as a smudge when drawn additively.
    void CrushShadows(int floor);

    // Bottom-up BGR rows as a BMP stores them, padded to four bytes; transparent pixels become
    // the key colour and no painted pixel is left near magenta.
    std::vector<std::uint8_t> BmpPixels() const;

private:
    int cellWidth_, cellHeight_, across_, down_;
    Backing backing_;
    cairo_surface_t* surface_;
};

} // namespace Assetgen::Images
