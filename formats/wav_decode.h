// Our own WAV reader, the one the headless and browser backends decode effects with, so a sound
// that is refused there is refused as on the desktop (where SDL reads it with truncation strict).
#pragma once

#include <cstddef>
#include <vector>

namespace Platform {

struct DecodedSound {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples; // interleaved, -1..1
};

// RIFF WAVE with PCM (8, 16, 24 or 32 bits) or 32-bit float samples, plain or in the extensible
// format. False for anything else, for a file without a format or data chunk, and for data cut
// short (a partial last frame is dropped, as players do).
bool DecodeWav(const unsigned char* bytes, std::size_t size, DecodedSound& out);

} // namespace Platform
