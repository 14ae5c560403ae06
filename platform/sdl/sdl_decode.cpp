#include "platform/sdl/sdl_decode.h"

#include <SDL.h>
#include <SDL_image.h>

#include "platform/file_read.h"
#include "platform/image_header.h"
#include "platform/sdl/sdl_holders.h"

namespace Platform {

SurfacePtr DecodePicture(const void* bytes, std::size_t size)
{
    if (!bytes || size == 0 || size > MaxPictureFileBytes ||
        !ImageHeaderSane(static_cast<const unsigned char*>(bytes), size))
        return nullptr;
    const RWopsPtr rw(SDL_RWFromConstMem(bytes, static_cast<int>(size)));
    // Only BMP, the game's format: other decoders loop for ever on a cut PNG or ask for terabytes
    // (DIFFERENCES.md D1).
    if (!rw || !IMG_isBMP(rw.get()))
        return nullptr;
    return SurfacePtr(IMG_LoadBMP_RW(rw.get()));
}

bool DecodesToSheet(const void* bytes, std::size_t size, int across, int down, int cellWidth, int cellHeight)
{
    const SurfacePtr surface = DecodePicture(bytes, size);
    return surface && surface->w >= across * cellWidth && surface->h >= down * cellHeight;
}

bool WaveDecodes(const void* bytes, std::size_t size)
{
    SDL_AudioSpec spec;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, WaveTruncation);
    SDL_RWops* rw = SDL_RWFromConstMem(bytes, static_cast<int>(size));
    if (!rw || !SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length)) // freesrc 1: SDL closes rw
        return false;
    SDL_FreeWAV(buffer);
    return true;
}

} // namespace Platform
