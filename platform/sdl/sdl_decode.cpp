#include "platform/sdl/sdl_decode.h"

#include <SDL.h>
#include <SDL_image.h>

#include "platform/image_header.h"

namespace Platform {

bool DecodesToSheet(const void* bytes, std::size_t size, int across, int down, int cellWidth, int cellHeight)
{
    if (!ImageHeaderSane(static_cast<const unsigned char*>(bytes), size))
        return false;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes, static_cast<int>(size));
    if (!rw)
        return false;
    // Only BMP, the game's format: other decoders loop for ever on a cut PNG or ask for terabytes.
    SDL_Surface* surface = IMG_isBMP(rw) ? IMG_LoadBMP_RW(rw) : nullptr;
    SDL_RWclose(rw);
    if (!surface)
        return false;
    const bool fits = surface->w >= across * cellWidth && surface->h >= down * cellHeight;
    SDL_FreeSurface(surface);
    return fits;
}

bool WaveDecodes(const void* bytes, std::size_t size)
{
    SDL_AudioSpec spec;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, WaveTruncation);
    SDL_RWops* rw = SDL_RWFromConstMem(bytes, static_cast<int>(size));
    if (!rw || !SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length))
        return false;
    SDL_FreeWAV(buffer);
    return true;
}

} // namespace Platform
