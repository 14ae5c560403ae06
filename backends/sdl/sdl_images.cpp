/*
 * Turns BMP bytes into textures cut into cells, and draws those cells and plain rectangles through
 * an SDL renderer. Load appends one sheet and a run of cells that refer to it by index, and hands
 * back each cell's position plus one as its handle. An image draw looks its handle up with
 * FindCell, has PrepareTexture put the current brightness and blend on the sheet's texture, then
 * copies the cell's rectangle. The transparent colour is applied while loading, so changing it
 * affects later loads only; brightness and blend apply from the next draw. Without a renderer,
 * loads fail and draws do nothing.
 */
#include "backends/sdl/sdl_images.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "formats/bmp_decode.h"
#include "platform/file_read.h"
#include "formats/image_header.h"
#include "platform/arguments.h"

namespace Platform {

namespace {
// Callers give angles in radians, while SDL_RenderCopyExF takes degrees.
constexpr double RadiansToDegrees = 180.0 / 3.14159265358979323846;

// A channel of 0 .. 255 as SDL keeps it.
std::uint8_t Channel(int v) { return static_cast<std::uint8_t>(Clamp255(v)); }

// A picture the game can use (a BMP with a sane header) decoded from bytes in memory by our own reader,
// the one every backend uses, so a file loads or fails alike everywhere; null otherwise.
SurfacePtr DecodePicture(const void* bytes, std::size_t size)
{
    DecodedPicture picture;
    // Only BMP, the game's format: other decoders loop for ever on a cut PNG or ask for terabytes
    // (DIFFERENCES.md D1).
    if (!bytes || size == 0 || size > MaxPictureFileBytes ||
        !ImageHeaderSane(static_cast<const unsigned char*>(bytes), size) ||
        !DecodeBmp(static_cast<const unsigned char*>(bytes), size, picture))
        return nullptr;
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, picture.width, picture.height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!surface || SDL_LockSurface(surface.get()) != 0)
        return nullptr;
    // Copied row by row because the surface's pitch may be wider than width * 4 bytes, while the
    // decoded pixels are packed without gaps.
    for (int row = 0; row < picture.height; ++row)
        std::memcpy(static_cast<std::uint8_t*>(surface->pixels) + row * surface->pitch,
                    picture.pixels.data() + static_cast<std::size_t>(row) * picture.width,
                    static_cast<std::size_t>(picture.width) * 4);
    SDL_UnlockSurface(surface.get());
    return surface;
}
} // namespace

SDL_Color DrawState::Modulate(Color colour) const
{
    // Integer scaling that cannot exceed 255: a channel of 200 at brightness 128 gives 200 * 128 /
    // 255 = 100.
    auto channel = [&](int shift, std::uint8_t bright) {
        return static_cast<Uint8>(((colour >> shift) & 0xFF) * bright / 255);
    };
    return {channel(16, brightR), channel(8, brightG), channel(0, brightB), 255};
}

void SdlImages::Close()
{
    // The textures must go while their renderer still exists, so this has to run before the
    // renderer is destroyed. Brightness, blend mode and transparent colour are kept.
    sheets.clear();
    cells.clear();
    renderer = nullptr;
}

void SdlImages::SetBrightness(int r, int g, int b)
{
    state.brightR = Channel(r);
    state.brightG = Channel(g);
    state.brightB = Channel(b);
}

void SdlImages::SetBlendMode(int mode, int parameter)
{
    // An unknown mode counts as BlendNone. The parameter is stored even then, but drawing uses
    // full alpha in that mode.
    state.blendMode = mode == BlendAlpha || mode == BlendAdd ? mode : BlendNone;
    state.blendParam = Channel(parameter);
}

void SdlImages::SetTransparentColor(int r, int g, int b)
{
    keyR = Channel(r);
    keyG = Channel(g);
    keyB = Channel(b);
}

int SdlImages::Load(const void* bytes, std::size_t size, const char* what, int cellCount, int across, int down,
                    int cellWidth, int cellHeight, int* handles)
{
    // Checked before any decoding, since the cell loop at the end divides by `across` and writes
    // `cellCount` handles.
    if (!renderer || !CellRequestValid(cellCount, across, down, cellWidth, cellHeight, handles))
        return -1;
    const SurfacePtr loaded = DecodePicture(bytes, size);
    // Not said: a scrambled NAME.img is first tried as a plain picture, and the game names the
    // picture itself when no form of it loads.
    if (!loaded)
        return -1;
    const bool fits = loaded->w <= MaxImageSide && loaded->h <= MaxImageSide &&
                      CellsFit(across, down, cellWidth, cellHeight, loaded->w, loaded->h);
    const SurfacePtr pixels(fits ? SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0) : nullptr);
    if (!pixels) {
        SDL_LogVerbose(SDL_LOG_CATEGORY_CUSTOM, "Image %s is too small for %dx%d cells of %dx%d", what, across, down,
                       cellWidth, cellHeight);
        return -1;
    }

    Sheet sheet;
    // Made before the key pass below, which overwrites these same pixels.
    sheet.opaque.reset(SDL_CreateTextureFromSurface(renderer, pixels.get()));
    // The keyed copy: the transparent colour becomes fully transparent black.
    bool anyKey = false;
    bool anyAlpha = false;
    // Stays false if the surface cannot be locked, so the load then fails instead of leaving a
    // sheet without its cut-out.
    bool keyedMade = false;
    if (sheet.opaque && SDL_LockSurface(pixels.get()) == 0) {
        // Laid out like an ARGB8888 pixel without its alpha: the default 255, 0, 255 becomes
        // 0xFF00FF.
        const std::uint32_t key = static_cast<std::uint32_t>(keyR) << 16 | keyG << 8 | keyB;
        for (int row = 0; row < pixels->h; ++row) {
            auto* p =
                reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels->pixels) + row * pixels->pitch);
            for (int col = 0; col < pixels->w; ++col) {
                // Alpha is masked off, so a pixel of the key colour is cut out whatever its own
                // alpha.
                if ((p[col] & 0x00FFFFFF) == key) {
                    p[col] = 0;
                    anyKey = true;
                } else if (p[col] >> 24 != 0xFF) {
                    anyAlpha = true;
                }
            }
        }
        SDL_UnlockSurface(pixels.get());
        if (anyKey)
            sheet.keyed.reset(SDL_CreateTextureFromSurface(renderer, pixels.get()));
        keyedMade = !anyKey || sheet.keyed;
    }
    // Nothing has been stored yet: on failure `sheet` frees its textures, and the sheets, cells
    // and caller's handles stay as they were.
    if (!sheet.opaque || !keyedMade) {
        SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "Cannot make a texture of %s: %s", what, SDL_GetError());
        return -1;
    }
    // The picture's own alpha counts too, because without a key pixel a keyed draw uses the opaque
    // texture.
    sheet.keyedHasAlpha = anyKey || anyAlpha;
    sheets.push_back(std::move(sheet));
    // An index, not a pointer, because growing the vector moves the sheets.
    const int sheetIndex = static_cast<int>(sheets.size()) - 1;
    for (int i = 0; i < cellCount; ++i) {
        // Cells run left to right, then down: with 4 across and cells of 32x48, i = 5 is column 1,
        // row 1, at (32, 48).
        cells.push_back({sheetIndex, (i % across) * cellWidth, (i / across) * cellHeight, cellWidth, cellHeight});
        handles[i] = static_cast<int>(cells.size()); // handles count from 1; 0 is "no image"
    }
    return 0;
}

const SdlImages::Cell* SdlImages::FindCell(int image) const
{
    if (!renderer || image < 1 || static_cast<std::size_t>(image) > cells.size())
        return nullptr;
    // Points into the vector, so it holds only until the next Load or Close.
    return &cells[static_cast<std::size_t>(image) - 1];
}

// Picks the keyed or the opaque texture and gives it the current brightness and blend.
SDL_Texture* SdlImages::PrepareTexture(const Cell& cell, int transparent)
{
    const Sheet& sheet = sheets[static_cast<std::size_t>(cell.sheet)];
    SDL_Texture* texture = transparent ? sheet.Keyed() : sheet.opaque.get();
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    std::uint8_t alpha = 255;
    // The parameter multiplies each pixel's own alpha, so cut-out pixels stay invisible in both
    // blended modes.
    if (state.blendMode == BlendAlpha) {
        mode = SDL_BLENDMODE_BLEND;
        alpha = state.blendParam;
    } else if (state.blendMode == BlendAdd) {
        mode = SDL_BLENDMODE_ADD;
        alpha = state.blendParam;
    } else if (transparent && sheet.keyedHasAlpha) {
        // Opaque, but the cut-out pixels must stay out.
        mode = SDL_BLENDMODE_BLEND;
    }
    // These settings stay on the texture, which all cells of a sheet share, so all three are set
    // again for every draw.
    SDL_SetTextureColorMod(texture, state.brightR, state.brightG, state.brightB);
    SDL_SetTextureAlphaMod(texture, alpha);
    SDL_SetTextureBlendMode(texture, mode);
    return texture;
}

void SdlImages::DrawImage(int x, int y, int image, int transparent)
{
    const Cell* cell = FindCell(image);
    if (!cell)
        return;
    SDL_Texture* texture = PrepareTexture(*cell, transparent);
    SDL_Rect src{cell->x, cell->y, cell->w, cell->h};
    SDL_Rect dst{x, y, cell->w, cell->h};
    SDL_RenderCopy(renderer, texture, &src, &dst);
}

void SdlImages::DrawImageStretched(int x1, int y1, int x2, int y2, int image, int transparent)
{
    const Cell* cell = FindCell(image);
    // An empty or reversed box draws nothing; it does not mirror the picture.
    if (!cell || x2 <= x1 || y2 <= y1)
        return;
    SDL_Texture* texture = PrepareTexture(*cell, transparent);
    SDL_Rect src{cell->x, cell->y, cell->w, cell->h};
    // The right and bottom edges are excluded: x from 10 to 42 is 32 pixels wide.
    SDL_Rect dst{x1, y1, x2 - x1, y2 - y1};
    SDL_RenderCopy(renderer, texture, &src, &dst);
}

void SdlImages::DrawCell(const Cell& cell, int transparent, double x, double y, double w, double h, double angleRad,
                         double pivotX, double pivotY, int mirror)
{
    // Written as a negation so that a NaN size is refused along with zero and negative ones.
    if (!(w > 0.0) || !(h > 0.0))
        return;
    SDL_Texture* texture = PrepareTexture(cell, transparent);
    SDL_Rect src{cell.x, cell.y, cell.w, cell.h};
    SDL_FRect dst{static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)};
    if (angleRad == 0.0 && !mirror) {
        SDL_RenderCopyF(renderer, texture, &src, &dst);
        return;
    }
    // Measured from the top-left corner of `dst`, not from the screen's.
    SDL_FPoint pivot{static_cast<float>(pivotX), static_cast<float>(pivotY)};
    SDL_RenderCopyExF(renderer, texture, &src, &dst, angleRad * RadiansToDegrees, &pivot,
                      mirror ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
}

void SdlImages::DrawImageRotated(int x, int y, double scale, double angle, int image, int transparent, int mirror)
{
    const Cell* cell = FindCell(image);
    if (!cell)
        return;
    // (x, y) is the centre: a 32x48 cell at scale 2 drawn at (100, 100) is 64x96, starts at (68,
    // 52) and turns about (32, 48) within itself.
    const double w = cell->w * scale;
    const double h = cell->h * scale;
    DrawCell(*cell, transparent, x - w / 2, y - h / 2, w, h, angle, w / 2, h / 2, mirror);
}

void SdlImages::DrawImageRotatedAt(int x, int y, int cx, int cy, double scale, double angle, int image, int transparent,
                                   int mirror)
{
    const Cell* cell = FindCell(image);
    if (!cell)
        return;
    // (cx, cy) is already in scaled pixels from the cell's top-left corner.
    DrawCell(*cell, transparent, x - cx, y - cy, cell->w * scale, cell->h * scale, angle, cx, cy, mirror);
}

void SdlImages::DrawRect(int x1, int y1, int x2, int y2, Color colour, int filled)
{
    if (!renderer)
        return;
    // The corners may come in either order, and the far edge is excluded: 10 and 30 give a width
    // of 20 from 10.
    SDL_Rect rect{std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1)};
    if (rect.w == 0 || rect.h == 0)
        return;
    const SDL_BlendMode mode = state.blendMode == BlendAlpha ? SDL_BLENDMODE_BLEND
                               : state.blendMode == BlendAdd ? SDL_BLENDMODE_ADD
                                                             : SDL_BLENDMODE_NONE;
    const SDL_Color c = state.Modulate(colour);
    SDL_SetRenderDrawBlendMode(renderer, mode);
    // The alpha comes from the blend parameter, not from `c`, whose alpha is always 255.
    SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, mode == SDL_BLENDMODE_NONE ? 255 : state.blendParam);
    if (filled)
        SDL_RenderFillRect(renderer, &rect);
    else
        SDL_RenderDrawRect(renderer, &rect);
}

} // namespace Platform
