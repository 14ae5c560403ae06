/*
 * Turns decoded picture files into sheets handed to the JavaScript side, and turns draw calls on
 * image handles into draws of rectangles from those sheets. Loading cuts a sheet into cells and
 * gives out one handle per cell; each picture draw looks its cell up again and does nothing for an
 * unknown handle or while closed. Brightness and blend settings are clamped and forwarded at once,
 * so they hold for the draws that follow, while the transparent colour is used only at load. Pixel
 * buffers outlive the load until the JavaScript side reports that it has taken them.
 */
#include "backends/web/web_pictures.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "formats/bmp_decode.h"
#include "formats/image_header.h"
#include "platform/arguments.h"

// Defined by web_pictures.js (an emscripten JS library: a missing one fails the link).
extern "C" {
void mimi_pictures_start();
void mimi_set_brightness(int r, int g, int b);
void mimi_set_blend(int mode, int parameter);
// `keyed` is null when no pixel has the transparent colour. A negative result means no sheet was
// made.
int mimi_add_sheet(const void* opaque, const void* keyed, int width, int height, int hasAlpha);
// While this returns 0, the buffers given to mimi_add_sheet must stay allocated.
int mimi_sheet_pixels_taken(int sheet);
void mimi_draw(int sheet, int keyed, int sx, int sy, int sw, int sh, int dx, int dy, int dw, int dh);
void mimi_draw_turned(int sheet, int keyed, int sx, int sy, int sw, int sh, double x, double y, double w, double h,
                      double angle, double pivotX, double pivotY, int mirror);
void mimi_fill(int x, int y, int w, int h, int rgb);
}

namespace Platform {

void WebPictures::Start()
{
    mimi_pictures_start();
    open = true;
}

void WebPictures::SetBrightness(int r, int g, int b)
{
    brightR = Clamp255(r);
    brightG = Clamp255(g);
    brightB = Clamp255(b);
    mimi_set_brightness(brightR, brightG, brightB);
}

// A mode other than alpha or add falls back to no blending.
void WebPictures::SetBlendMode(int mode, int parameter)
{
    mimi_set_blend(mode == BlendAlpha || mode == BlendAdd ? mode : BlendNone, Clamp255(parameter));
}

// Packed as 0xRRGGBB to compare with decoded pixels. Sheets already loaded keep the cut-out made
// with the earlier colour.
void WebPictures::SetTransparentColor(int r, int g, int b)
{
    key = static_cast<std::uint32_t>(Clamp255(r)) << 16 | static_cast<std::uint32_t>(Clamp255(g)) << 8 |
          static_cast<std::uint32_t>(Clamp255(b));
}

// Integer division rounds down: a channel of 200 at brightness 128 gives 25600 / 255 = 100. At 255
// the channel is unchanged.
Color WebPictures::Modulated(Color colour) const
{
    const Color r = ((colour >> 16) & 0xFF) * static_cast<Color>(brightR) / 255;
    const Color g = ((colour >> 8) & 0xFF) * static_cast<Color>(brightG) / 255;
    const Color b = (colour & 0xFF) * static_cast<Color>(brightB) / 255;
    return r << 16 | g << 8 | b;
}

int WebPictures::Load(const unsigned char* bytes, std::size_t size, int cellCount, int across, int down, int cellWidth,
                      int cellHeight, int* handles)
{
    if (!open || !CellRequestValid(cellCount, across, down, cellWidth, cellHeight, handles))
        return -1;
    // Done before decoding, so finished buffers are freed before the new picture needs memory.
    ReleaseTakenPixels();
    DecodedPicture picture;
    if (!ImageHeaderSane(bytes, size) || !DecodeBmp(bytes, size, picture) ||
        !CellsFit(across, down, cellWidth, cellHeight, picture.width, picture.height))
        return -1;
    // Canvas pixels are R, G, B, A in memory, written over the decoded ones in place (one picture's
    // worth of memory fewer); the keyed copy has the transparent colour cut out.
    const std::size_t count = picture.pixels.size();
    unsigned char* opaque = reinterpret_cast<unsigned char*>(picture.pixels.data());
    bool anyKey = false, anyAlpha = false;
    for (std::size_t i = 0; i < count; ++i) {
        // The whole pixel is read before its four bytes are overwritten in the same place.
        const std::uint32_t p = picture.pixels[i];
        anyKey = anyKey || (p & 0xFFFFFF) == key;
        anyAlpha = anyAlpha || p >> 24 != 0xFF;
        opaque[4 * i] = static_cast<std::uint8_t>(p >> 16);
        opaque[4 * i + 1] = static_cast<std::uint8_t>(p >> 8);
        opaque[4 * i + 2] = static_cast<std::uint8_t>(p);
        opaque[4 * i + 3] = static_cast<std::uint8_t>(p >> 24);
    }
    std::vector<std::uint8_t> keyed;
    if (anyKey) {
        // Copied after the reordering, so the key is compared byte by byte as R, G, B. Alpha is
        // cleared along with the colour.
        keyed.assign(opaque, opaque + count * 4);
        const std::uint8_t r = static_cast<std::uint8_t>(key >> 16), g = static_cast<std::uint8_t>(key >> 8),
                           b = static_cast<std::uint8_t>(key);
        for (std::size_t i = 0; i < count; ++i)
            if (keyed[4 * i] == r && keyed[4 * i + 1] == g && keyed[4 * i + 2] == b)
                keyed[4 * i] = keyed[4 * i + 1] = keyed[4 * i + 2] = keyed[4 * i + 3] = 0;
    }
    const int sheet =
        mimi_add_sheet(opaque, anyKey ? keyed.data() : nullptr, picture.width, picture.height, anyAlpha ? 1 : 0);
    if (sheet < 0)
        return -1;
    // Moving a vector keeps its heap block, so the pointers already passed to mimi_add_sheet stay
    // valid.
    if (!mimi_sheet_pixels_taken(sheet))
        held.push_back({sheet, std::move(picture.pixels), std::move(keyed)});
    for (int i = 0; i < cellCount; ++i) {
        // Cells run left to right, then down: with 4 across and 32 x 32 cells, cell 5 starts at
        // (32, 32).
        cells.push_back({sheet, (i % across) * cellWidth, (i / across) * cellHeight, cellWidth, cellHeight});
        handles[i] = static_cast<int>(cells.size()); // handles count from 1; 0 is "no image"
    }
    return 0;
}

void WebPictures::ReleaseTakenPixels()
{
    held.erase(std::remove_if(held.begin(), held.end(),
                              [](const HeldPixels& h) { return mimi_sheet_pixels_taken(h.sheet) != 0; }),
               held.end());
}

// The pointer is into `cells`, so it must not be kept across a Load, which may reallocate the
// vector.
const WebPictures::Cell* WebPictures::FindCell(int image) const
{
    if (!open || image < 1 || static_cast<std::size_t>(image) > cells.size())
        return nullptr;
    return &cells[static_cast<std::size_t>(image) - 1];
}

void WebPictures::DrawImage(int x, int y, int image, int transparent)
{
    if (const Cell* c = FindCell(image))
        mimi_draw(c->sheet, transparent, c->x, c->y, c->w, c->h, x, y, c->w, c->h);
}

// The right and bottom edges are exclusive: x from 10 to 42 draws 32 pixels wide. Empty or
// reversed rectangles draw nothing.
void WebPictures::DrawImageStretched(int x1, int y1, int x2, int y2, int image, int transparent)
{
    const Cell* c = FindCell(image);
    if (c && x2 > x1 && y2 > y1)
        mimi_draw(c->sheet, transparent, c->x, c->y, c->w, c->h, x1, y1, x2 - x1, y2 - y1);
}

void WebPictures::DrawCell(const Cell& c, int transparent, double x, double y, double w, double h, double angle,
                           double pivotX, double pivotY, int mirror)
{
    // Written as a negated test so that a NaN size is refused too.
    if (!(w > 0.0) || !(h > 0.0))
        return;
    mimi_draw_turned(c.sheet, transparent, c.x, c.y, c.w, c.h, x, y, w, h, angle, pivotX, pivotY, mirror ? 1 : 0);
}

void WebPictures::DrawImageRotated(int x, int y, double scale, double angle, int image, int transparent, int mirror)
{
    const Cell* c = FindCell(image);
    if (!c)
        return;
    const double w = c->w * scale, h = c->h * scale;
    // (x, y) is the centre: a 32-pixel cell at scale 2, drawn at x = 100, has its left edge at 68
    // and its pivot 32 further on, at 100 again.
    DrawCell(*c, transparent, x - w / 2, y - h / 2, w, h, angle, w / 2, h / 2, mirror);
}

void WebPictures::DrawImageRotatedAt(int x, int y, int cx, int cy, double scale, double angle, int image,
                                     int transparent, int mirror)
{
    // (cx, cy) is already in scaled pixels from the cell's top-left corner.
    if (const Cell* c = FindCell(image))
        DrawCell(*c, transparent, x - cx, y - cy, c->w * scale, c->h * scale, angle, cx, cy, mirror);
}

void WebPictures::DrawRect(int x1, int y1, int x2, int y2, Color colour, int filled)
{
    if (!open)
        return;
    const int x = std::min(x1, x2), y = std::min(y1, y2), w = std::abs(x2 - x1), h = std::abs(y2 - y1);
    if (w == 0 || h == 0)
        return;
    // Fills get their brightness here, before the colour is passed on.
    const int rgb = static_cast<int>(Modulated(colour));
    // An outline at most 2 pixels thick in either direction has no inside, so one fill covers it
    // and the side strips below always have a positive height.
    if (filled || w <= 2 || h <= 2) {
        mimi_fill(x, y, w, h, rgb);
        return;
    }
    // The outline as four strips that do not overlap, so a blended outline is even at the corners.
    mimi_fill(x, y, w, 1, rgb);
    // For a 10 x 6 rectangle, the rows are 10 x 1 and the sides 1 x 4, which makes 28 pixels with
    // none drawn twice.
    mimi_fill(x, y + h - 1, w, 1, rgb);
    mimi_fill(x, y + 1, 1, h - 2, rgb);
    mimi_fill(x + w - 1, y + 1, 1, h - 2, rgb);
}

} // namespace Platform
