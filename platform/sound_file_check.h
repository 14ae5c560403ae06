// A cheap look at a sound file before handing it to a decoder, so a cut or damaged file is refused
// as broken instead of playing part of itself.
#pragma once

#include <cstddef>

namespace Platform {

// True for a Standard MIDI File whose header chunk and every track chunk it announces lie wholly in
// the file.
bool MidiFileComplete(const unsigned char* bytes, std::size_t size);

// The SDL hint value that makes SDL_LoadWAV refuse a WAV file whose data is cut short (SDL's own
// default plays what is there).
constexpr const char* WaveTruncation = "strict";

} // namespace Platform
