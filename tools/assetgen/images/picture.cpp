/*
 * Keeps a grid of equal cells on one Cairo surface, hands out contexts for drawing into it, then
 * reworks the finished pixels in memory and exports them as 24-bit rows. Drawing comes first, then
 * the pixel passes, then the export, which reads the surface as it stands. For sprites Harden goes
 * before Outline, because Outline counts any non-zero alpha as solid and would otherwise trace the
 * soft fringe.
 */
#include "picture.h"

#include <algorithm>
#include <cstdlib>

namespace Assetgen::Images {

Picture::Picture(int cellWidth, int cellHeight, int across, int down, Backing backing)
    : cellWidth_(cellWidth), cellHeight_(cellHeight), across_(across), down_(down), backing_(backing),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cellWidth * across, cellHeight * down))
{}

Picture::~Picture() { cairo_surface_destroy(surface_); }

// Cells are numbered row by row: with 8 across, k = 10 is column 2 of row 1. k must lie in
// 0..Cells()-1, as it is not checked. The caller owns the context and has to destroy it, which Pen
// does.
cairo_t* Picture::Cell(int k)
{
    cairo_t* cr = cairo_create(surface_);
    const double x = (k % across_) * cellWidth_;
    const double y = (k / across_) * cellHeight_;
    // Clip before translating, since the rectangle is given in sheet coordinates.
    cairo_rectangle(cr, x, y, cellWidth_, cellHeight_);
    cairo_clip(cr);
    cairo_translate(cr, x, y);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    return cr;
}

cairo_t* Picture::Whole()
{
    cairo_t* cr = cairo_create(surface_);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    return cr;
}

namespace {
// ARGB32 is native-endian premultiplied 0xAARRGGBB.
inline std::uint32_t* Row(cairo_surface_t* s, int y)
{
    // The stride is in bytes, so it is added to the byte pointer before the cast.
    return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s));
}
inline int A(std::uint32_t p) { return p >> 24; }
} // namespace

void Picture::Harden()
{
    // Pending drawing must reach memory before the pixels are touched, and
    // cairo_surface_mark_dirty afterwards tells Cairo that they changed behind its back.
    cairo_surface_flush(surface_);
    for (int y = 0; y < Height(); ++y) {
        std::uint32_t* row = Row(surface_, y);
        for (int x = 0; x < Width(); ++x) {
            const std::uint32_t p = row[x];
            const int a = A(p);
            if (a < 128) {
                row[x] = 0;
                continue;
            }
            // Undoes the premultiplication with rounding: 100 at alpha 200 becomes (25500 + 100) /
            // 200 = 128. Alpha is at least 128 here, so there is no division by zero.
            auto un = [a](int c) { return std::min(255, (c * 255 + a / 2) / a); };
            row[x] = 0xFF000000u | (un((p >> 16) & 255) << 16) | (un((p >> 8) & 255) << 8) | un(p & 255);
        }
    }
    cairo_surface_mark_dirty(surface_);
}

void Picture::Outline(Rgb colour)
{
    cairo_surface_flush(surface_);
    const std::uint32_t ink = 0xFF000000u | (std::uint32_t(colour.r * 255 + 0.5) << 16) |
                              (std::uint32_t(colour.g * 255 + 0.5) << 8) | std::uint32_t(colour.b * 255 + 0.5);
    const int w = Width(), h = Height();
    // A snapshot of the silhouette taken before any ink is written; testing live pixels would let
    // the new outline spread from pixel to pixel.
    std::vector<std::uint8_t> solid(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            solid[std::size_t(y) * w + x] = A(Row(surface_, y)[x]) != 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (solid[std::size_t(y) * w + x])
                continue;
            // Rounds down to the cell's corner, so x = 37 with 32-wide cells gives 32. Neighbours
            // outside the cell count as empty, so a figure touching its edge never inks the next
            // cell.
            const int cx0 = x / cellWidth_ * cellWidth_, cy0 = y / cellHeight_ * cellHeight_;
            auto at = [&](int px, int py) {
                if (px < cx0 || py < cy0 || px >= cx0 + cellWidth_ || py >= cy0 + cellHeight_)
                    return false;
                return solid[std::size_t(py) * w + px] != 0;
            };
            // Only the four direct neighbours count, which keeps the line thin at diagonal steps.
            if (at(x - 1, y) || at(x + 1, y) || at(x, y - 1) || at(x, y + 1))
                Row(surface_, y)[x] = ink;
        }
    }
    cairo_surface_mark_dirty(surface_);
}

void Picture::CrushShadows(int floor)
{
    cairo_surface_flush(surface_);
    for (int y = 0; y < Height(); ++y) {
        std::uint32_t* row = Row(surface_, y);
        for (int x = 0; x < Width(); ++x) {
            const std::uint32_t p = row[x];
            const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255, m = std::max({r, g, b});
            if (m <= floor) {
                row[x] = 0;
                continue;
            }
            // m exceeds floor here, so neither divisor is zero. With floor 51 and m = 102, f is
            // 0.625: the brightest channel drops to 64 and a channel of 40 to 25.
            const double f = double(m - floor) / (255 - floor) * 255 / m; // keeps the hue
            auto c = [f](int v) { return std::uint32_t(std::min(255.0, v * f + 0.5)); };
            row[x] = (std::uint32_t(A(p)) << 24) | (c(r) << 16) | (c(g) << 8) | c(b);
        }
    }
    cairo_surface_mark_dirty(surface_);
}

std::vector<std::uint8_t> Picture::BmpPixels() const
{
    cairo_surface_flush(surface_);
    const int w = Width(), h = Height();
    // Rounds the row up to a multiple of four bytes: 33 pixels need 99, so the stride is 100.
    const int stride = (w * 3 + 3) & ~3;
    std::vector<std::uint8_t> out(std::size_t(stride) * h, 0);
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* row = Row(surface_, y);
        // The top row of the surface goes last in the buffer.
        std::uint8_t* dst = out.data() + std::size_t(h - 1 - y) * stride;
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = row[x];
            int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            if (backing_ == Backing::Magenta && A(p) == 0) {
                r = 255, g = 0, b = 255;
            } else {
                // Premultiplied colour is the colour over black. Keep painted pixels clear of the
                // key: anything near magenta would show as a pink fringe or vanish.
                if (std::abs(r - 255) <= 60 && g <= 60 && std::abs(b - 255) <= 60)
                    g = 61;
            }
            dst[x * 3 + 0] = std::uint8_t(b);
            // A painted 255, 40, 230 falls inside the window around the key and leaves with green
            // 61, just outside it.
            dst[x * 3 + 1] = std::uint8_t(g);
            dst[x * 3 + 2] = std::uint8_t(r);
        }
    }
    return out;
}

} // namespace Assetgen::Images
