// The generated sound effects, decoded and measured (run from the build folder).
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

} // namespace
