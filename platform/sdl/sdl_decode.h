// Decoding through SDL for a backend that keeps nothing (the record backend), so that a file fails to
// load there exactly as in the game. No SDL type in this header: its users need not know SDL.
#pragma once

#include <cstddef>

namespace Platform {

// True when the bytes hold a picture the game can decode (a BMP with a sane header) that is at least
// across x cellWidth by down x cellHeight pixels.
bool DecodesToSheet(const void* bytes, std::size_t size, int across, int down, int cellWidth, int cellHeight);

// True when the bytes hold a WAV file that decodes whole (a file cut short is refused).
bool WaveDecodes(const void* bytes, std::size_t size);

// The SDL hint value that makes SDL_LoadWAV refuse a WAV file whose data is cut short (SDL's own
// default plays what is there) (DIFFERENCES.md D3).
constexpr const char* WaveTruncation = "strict";

} // namespace Platform
