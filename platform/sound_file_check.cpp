/*
 * Walks a MIDI file's chunks by their stated lengths, without decoding events, to tell whether all
 * announced tracks fit.
 */
#include "platform/sound_file_check.h"

#include <cstdint>
#include <cstring>

namespace Platform {

namespace {
std::uint32_t BigEndian32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}
} // namespace

bool MidiFileComplete(const unsigned char* bytes, std::size_t size)
{
    if (size < 14 || std::memcmp(bytes, "MThd", 4) != 0)
        return false;
    const std::uint32_t headerLength = BigEndian32(bytes + 4);
    // size is at least 14 here, so size - 8 cannot wrap.
    if (headerLength < 6 || headerLength > size - 8)
        return false;
    const unsigned tracks = static_cast<unsigned>(bytes[10]) << 8 | bytes[11];
    if (tracks == 0)
        return false;
    std::size_t at = 8 + headerLength;
    // Chunks of other types may stand between the tracks; each must fit too.
    for (unsigned found = 0; found < tracks;) {
        // Every length is checked before it is added, so at never passes size and this subtraction
        // cannot wrap.
        if (size - at < 8)
            return false;
        const std::uint32_t length = BigEndian32(bytes + at + 4);
        if (length > size - at - 8)
            return false;
        if (std::memcmp(bytes + at, "MTrk", 4) == 0)
            ++found;
        // A chunk of length 20 moves on by 28, its 8-byte head included.
        at += 8 + length;
    }
    return true;
}

} // namespace Platform
