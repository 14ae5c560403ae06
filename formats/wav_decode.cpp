/*
 * Walks the chunks of a RIFF/WAVE file, remembers the layout given by the format chunk, and
 * converts the first data chunk to interleaved floats through Sample. The format chunk must come
 * before the data. The output is written only once all checks have passed, so a refused file
 * leaves it as it was.
 */
#include "formats/wav_decode.h"

#include <cstdint>
#include <cstring>

#include "formats/byte_order.h"

namespace Platform {

namespace {

constexpr std::uint32_t FormatPcm = 1;
constexpr std::uint32_t FormatFloat = 3;
constexpr std::uint32_t FormatExtensible = 0xFFFE;

float Sample(const unsigned char* p, std::uint32_t format, std::uint32_t bits)
{
    if (format == FormatFloat) {
        const std::uint32_t raw = ReadLittleEndian(p, 4);
        float value;
        // Copies the bit pattern; a cast would convert the integer's value instead.
        std::memcpy(&value, &raw, sizeof value);
        return value;
    }
    switch (bits) {
    // 8-bit samples are unsigned with silence at 128: 0 gives -1 and 255 gives 127/128.
    case 8: return (static_cast<int>(p[0]) - 128) / 128.0f;
    case 16: return static_cast<std::int16_t>(ReadLittleEndian(p, 2)) / 32768.0f;
    case 24: {
        // The three bytes go into the top of the word so that their sign bit becomes bit 31: FF FF
        // FF becomes -256, which scales to -1/8388608.
        const std::uint32_t raw = static_cast<std::uint32_t>(p[0]) << 8 | static_cast<std::uint32_t>(p[1]) << 16 |
                                  static_cast<std::uint32_t>(p[2]) << 24;
        return static_cast<float>(static_cast<std::int32_t>(raw) / 2147483648.0);
    }
    default: return static_cast<float>(static_cast<std::int32_t>(ReadLittleEndian(p, 4)) / 2147483648.0);
    }
}

} // namespace

bool DecodeWav(const unsigned char* bytes, std::size_t size, DecodedSound& out)
{
    if (!bytes || size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return false;
    std::uint32_t format = 0, channels = 0, rate = 0, blockAlign = 0, bits = 0;
    bool haveFormat = false;
    // The padding step can carry at one byte past the end, so it is compared with size before the
    // subtraction.
    for (std::size_t at = 12; at <= size && size - at >= 8;) {
        const unsigned char* chunk = bytes + at;
        const std::size_t length = ReadLittleEndian(chunk + 4, 4);
        const std::size_t room = size - at - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16 || length > room)
                return false;
            format = ReadLittleEndian(chunk + 8, 2);
            channels = ReadLittleEndian(chunk + 10, 2);
            rate = ReadLittleEndian(chunk + 12, 4);
            blockAlign = ReadLittleEndian(chunk + 20, 2);
            bits = ReadLittleEndian(chunk + 22, 2);
            if (format == FormatExtensible) {
                // The sub-format's GUID fills bytes 24 to 39 of the chunk body.
                if (length < 40)
                    return false;
                format = ReadLittleEndian(chunk + 32, 2); // the first two bytes of the sub-format's GUID
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat || length > room)
                return false;
            const bool pcm = format == FormatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
            const bool floating = format == FormatFloat && bits == 32;
            // The blockAlign test ensures samples are packed without gaps, as the copy loop
            // assumes, and that the division below is not by zero. Stereo 16-bit needs 2 * 16 / 8
            // = 4.
            if (!(pcm || floating) || channels < 1 || channels > 8 || rate < 1000 || rate > 384000 ||
                blockAlign != channels * bits / 8)
                return false;
            // A partial frame at the end is dropped: 1003 bytes of 4-byte frames give 250 frames.
            const std::size_t frames = length / blockAlign;
            if (frames == 0)
                return false;
            out.rate = static_cast<int>(rate);
            out.channels = static_cast<int>(channels);
            out.samples.resize(frames * channels);
            const unsigned char* p = chunk + 8;
            for (float& s : out.samples) {
                s = Sample(p, format, bits);
                p += bits / 8;
            }
            return true;
        }
        if (length > room)
            return false;
        // A chunk of 5 bytes moves at by 8 + 5 + 1 = 14.
        at += 8 + length + (length & 1); // chunks are padded to an even length
    }
    return false;
}

} // namespace Platform
