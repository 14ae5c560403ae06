// The generated sound effects and music, decoded and measured (run from the build folder).
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

const char* const Effects[] = {"KeyboardD1@16.wav", "BellB@11.wav", "coin03.wav",
                               "swing32.wav",       "tm2_hit002.wav", "crash26.wav"};

TEST(SoundEffects, DecodeShortNotSilentNotClippedNoClick)
{
    for (const char* name : Effects) {
        SCOPED_TRACE(name);
        const std::string path = std::string("Resource/sound/") + name;
        SDL_AudioSpec spec;
        Uint8* data = nullptr;
        Uint32 length = 0;
        ASSERT_NE(SDL_LoadWAV(path.c_str(), &spec, &data, &length), nullptr) << SDL_GetError();
        ASSERT_EQ(spec.format, AUDIO_S16LSB);
        const auto* samples = reinterpret_cast<const std::int16_t*>(data);
        const std::size_t count = length / 2;
        const double seconds = double(count) / spec.channels / spec.freq;
        int peak = 0;
        for (std::size_t i = 0; i < count; ++i) peak = std::max(peak, std::abs(int(samples[i])));
        EXPECT_GT(seconds, 0.03);
        EXPECT_LT(seconds, 1.0);
        EXPECT_LE(peak, 29205) << "above -1 dBFS";
        EXPECT_GE(peak, 3277) << "below -20 dBFS";
        // faded in and out: the first and last samples sit near zero
        EXPECT_LT(std::abs(int(samples[0])), 300);
        EXPECT_LT(std::abs(int(samples[count - 1])), 300);
        SDL_FreeWAV(data);
    }
}

// Just enough of a Standard MIDI File reader to measure a piece.
struct MidiSummary {
    int format = -1, division = 0;
    std::uint32_t tempo = 500000, meterTop = 4, meterBottom = 4;
    std::vector<std::uint64_t> trackEnds;
    std::map<int, int> notesPerChannel;
    int hangingNotes = 0;
};

std::uint32_t Big(const std::vector<std::uint8_t>& b, std::size_t at, int n)
{
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | b.at(at + i);
    return v;
}

MidiSummary ReadMidi(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    MidiSummary m;
    if (b.size() < 14 || std::string(b.begin(), b.begin() + 4) != "MThd") return m;
    m.format = int(Big(b, 8, 2));
    m.division = int(Big(b, 12, 2));
    const int tracks = int(Big(b, 10, 2));
    std::size_t pos = 8 + Big(b, 4, 4);
    for (int t = 0; t < tracks; ++t) {
        if (std::string(b.begin() + long(pos), b.begin() + long(pos) + 4) != "MTrk") return MidiSummary{};
        const std::size_t end = pos + 8 + Big(b, pos + 4, 4);
        std::size_t p = pos + 8;
        std::uint64_t tick = 0;
        std::uint8_t running = 0;
        std::map<int, int> sounding; // channel * 128 + key -> count
        auto var = [&] {
            std::uint32_t v = 0;
            std::uint8_t c;
            do v = v << 7 | ((c = b.at(p++)) & 0x7F);
            while (c & 0x80);
            return v;
        };
        bool ended = false;
        while (p < end && !ended) {
            tick += var();
            std::uint8_t status = b.at(p);
            if (status & 0x80) ++p;
            else status = running;
            if (status == 0xFF) {
                const std::uint8_t type = b.at(p++);
                const std::uint32_t len = var();
                if (type == 0x51) m.tempo = Big(b, p, 3);
                if (type == 0x58) m.meterTop = b.at(p), m.meterBottom = 1u << b.at(p + 1);
                if (type == 0x2F) ended = true, m.trackEnds.push_back(tick);
                p += len;
            } else if (status == 0xF0 || status == 0xF7) {
                p += var();
            } else {
                running = status;
                const int ch = status & 0x0F, kind = status & 0xF0;
                const std::uint8_t d1 = b.at(p), d2 = kind == 0xC0 || kind == 0xD0 ? 0 : b.at(p + 1);
                p += kind == 0xC0 || kind == 0xD0 ? 1 : 2;
                if (kind == 0x90 && d2 > 0) ++sounding[ch * 128 + d1], ++m.notesPerChannel[ch];
                else if (kind == 0x80 || kind == 0x90) --sounding[ch * 128 + d1];
            }
        }
        for (const auto& [key, count] : sounding) m.hangingNotes += count != 0;
        pos = end;
    }
    return m;
}

TEST(Music, GeneralMidiPiecesOfAMinuteOrTwoLoopingOnABarLine)
{
    for (const char* name : {"morobito_l.mid", "jinglebells_l.mid", "kiyosi_l.mid"}) {
        SCOPED_TRACE(name);
        const MidiSummary m = ReadMidi(std::string("Resource/sound/") + name);
        ASSERT_EQ(m.format, 1);
        ASSERT_GT(m.division, 0);
        ASSERT_GE(m.trackEnds.size(), 4u);
        const std::uint64_t end = *std::max_element(m.trackEnds.begin(), m.trackEnds.end());
        for (std::uint64_t trackEnd : m.trackEnds) EXPECT_EQ(trackEnd, end) << "every track ends on the loop point";
        const std::uint64_t bar = std::uint64_t(m.division) * 4 * m.meterTop / m.meterBottom;
        EXPECT_EQ(end % bar, 0u) << "the loop point is a bar line";
        const double seconds = double(end) / m.division * m.tempo / 1e6;
        EXPECT_GE(seconds, 60.0);
        EXPECT_LE(seconds, 120.0);
        EXPECT_EQ(m.hangingNotes, 0);
        int busyChannels = 0;
        for (const auto& [channel, notes] : m.notesPerChannel) busyChannels += notes >= 8;
        EXPECT_GE(busyChannels, 4) << "melody, harmony and bass at least";
    }
}

} // namespace
