// Our WAV reader: the sample formats come out as the same few values, other chunks are passed over,
// and a file that is cut or not PCM is refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "formats/wav_decode.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Builds small mono WAV files in memory and gives them to DecodeWav. Put writes little-endian
// numbers and Tag chunk names; Wav joins them into a file, using a Format row to encode the shared
// Values. The first test expects every row to decode to those values in three file layouts. The
// second damages, cuts or reorders one 16-bit file and expects a refusal each time. Its byte
// offsets follow the order in which Wav writes the fields, so the two must change together.
void Put(Bytes& b, std::uint32_t v, int n)
{
    for (int i = 0; i < n; ++i)
        b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
// Copies exactly four characters without the terminator, so "fmt " needs its trailing space.
void Tag(Bytes& b, const char* t)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>(t[i]));
}

// The values every format encodes (mono): silence, half up, half down.
const float Values[3] = {0.0f, 0.5f, -0.5f};

struct Format {
    const char* name;
    std::uint32_t tag;
    int bits;
    // Must append exactly bits / 8 bytes, because Wav derives the block size and byte rate from
    // bits.
    void (*sample)(Bytes&, float);
};

Bytes Wav(const Format& f, bool extensible, const Bytes& extraChunk = {})
{
    Bytes data;
    for (float v : Values)
        f.sample(data, v);
    Bytes file;
    Tag(file, "RIFF");
    Put(file, 0, 4); // the RIFF length is not relied on
    Tag(file, "WAVE");
    file.insert(file.end(), extraChunk.begin(), extraChunk.end());
    Tag(file, "fmt ");
    // The extensible form adds a 2-byte size field and 22 bytes of extension to the basic 16,
    // giving 40.
    Put(file, extensible ? 40 : 16, 4);
    // 0xFFFE only says that the real format tag is in the extension, where it forms the first two
    // bytes of the sub-format GUID.
    Put(file, extensible ? 0xFFFE : f.tag, 2);
    Put(file, 1, 2);
    Put(file, 22050, 4);
    Put(file, 22050u * static_cast<std::uint32_t>(f.bits) / 8, 4);
    Put(file, static_cast<std::uint32_t>(f.bits) / 8, 2);
    Put(file, static_cast<std::uint32_t>(f.bits), 2);
    if (extensible) {
        Put(file, 22, 2);
        Put(file, static_cast<std::uint32_t>(f.bits), 2);
        Put(file, 4, 4);
        Put(file, f.tag, 2);
        static const unsigned char guidTail[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
        file.insert(file.end(), guidTail, guidTail + 14);
    }
    Tag(file, "data");
    // The 8-bit and 24-bit rows give odd sizes here, 3 and 9 bytes, and the file ends without a
    // pad byte.
    Put(file, static_cast<std::uint32_t>(data.size()), 4);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

// Integer rows scale by half their range: 0.5 becomes 192 in 8-bit and 16384 in 16-bit. A value of
// 1.0 would not fit, as 128 + 128 is 256. The refusal test picks the 16-bit row by its index, 1,
// so the order matters.
const Format Formats[] = {
    {"8-bit", 1, 8, [](Bytes& b, float v) { b.push_back(static_cast<unsigned char>(128 + v * 128)); }},
    {"16-bit", 1, 16,
     [](Bytes& b, float v) { Put(b, static_cast<std::uint16_t>(static_cast<std::int16_t>(v * 32768)), 2); }},
    {"24-bit", 1, 24,
     [](Bytes& b, float v) { Put(b, static_cast<std::uint32_t>(static_cast<std::int32_t>(v * 8388608)), 3); }},
    {"32-bit", 1, 32,
     [](Bytes& b, float v) { Put(b, static_cast<std::uint32_t>(static_cast<std::int32_t>(v * 2147483648.0)), 4); }},
    {"float", 3, 32,
     [](Bytes& b, float v) {
         std::uint32_t raw;
         std::memcpy(&raw, &v, 4);
         Put(b, raw, 4);
     }},
};

TEST(WavDecode, EverySampleFormatGivesTheSameValues)
{
    Bytes list;
    Tag(list, "LIST");
    // The length leaves out the pad byte: a reader that skips 3 bytes instead of 4 would miss the
    // start of "fmt ".
    Put(list, 3, 4);
    list.insert(list.end(), {'a', 'b', 'c', 0}); // odd length, padded
    for (const Format& f : Formats) {
        for (int variant = 0; variant < 3; ++variant) {
            const Bytes file = Wav(f, variant == 1, variant == 2 ? list : Bytes{});
            const std::string what = std::string(f.name) + (variant == 1   ? ", extensible"
                                                            : variant == 2 ? ", after a LIST chunk"
                                                                           : "");
            Platform::DecodedSound sound;
            ASSERT_TRUE(Platform::DecodeWav(file.data(), file.size(), sound)) << what;
            EXPECT_EQ(sound.rate, 22050) << what;
            EXPECT_EQ(sound.channels, 1) << what;
            ASSERT_EQ(sound.samples.size(), 3u) << what;
            // The tolerance is one 8-bit step, the coarsest of the formats.
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(sound.samples[static_cast<std::size_t>(i)], Values[i], 1.0 / 128)
                    << what << ", sample " << i;
        }
    }
}

TEST(WavDecode, CutOrForeignFilesAreRefused)
{
    const Bytes good = Wav(Formats[1], false);
    // Returns a copy of the good file with n bytes at one offset overwritten, low byte first, so
    // each case differs from a valid file in a single field.
    auto with = [&](std::size_t at, std::uint32_t value, int n) {
        Bytes b = good;
        for (int i = 0; i < n; ++i)
            b[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
        return b;
    };
    // The format chunk follows the 12-byte RIFF header. With its 8-byte chunk header and 16-byte
    // body, the data chunk starts at 36 and its samples at 44, which holds only for the
    // non-extensible layout.
    const std::size_t fmt = 12, data = 12 + 8 + 16;
    // Within the format chunk the tag is at +8, channels at +10, block size at +20 and bits at
    // +22. A block size of 3 contradicts the 2 bytes of a 16-bit mono frame. For the oversized
    // data chunk, 44 + 0xFFFFFFF0 would wrap to 28 in 32-bit arithmetic and seem to fit.
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"one byte short", Bytes(good.begin(), good.end() - 1)},
        {"cut inside the data header", Bytes(good.begin(), good.begin() + static_cast<long>(data) + 6)},
        {"no data chunk", Bytes(good.begin(), good.begin() + static_cast<long>(data))},
        {"not RIFF", with(0, 'X', 1)},
        {"not WAVE", with(8, 'X', 1)},
        {"ADPCM", with(fmt + 8, 2, 2)},
        {"12-bit PCM", with(fmt + 22, 12, 2)},
        {"no channels", with(fmt + 10, 0, 2)},
        {"block size not a frame", with(fmt + 20, 3, 2)},
        {"data before the format",
         [&] {
             // Swaps the two chunks without losing a byte, so only their order can cause the
             // refusal.
             Bytes b(good.begin(), good.begin() + 12);
             b.insert(b.end(), good.begin() + static_cast<long>(data), good.end());
             b.insert(b.end(), good.begin() + 12, good.begin() + static_cast<long>(data));
             return b;
         }()},
        {"data chunk longer than the file", with(data + 4, 0xFFFFFFF0u, 4)},
    };
    for (const auto& c : cases) {
        Platform::DecodedSound sound;
        EXPECT_FALSE(Platform::DecodeWav(c.bytes.data(), c.bytes.size(), sound)) << c.name;
    }
}

} // namespace
