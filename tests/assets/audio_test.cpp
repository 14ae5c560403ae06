// The generated sound effects, decoded and measured (run from the build folder).
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

const char* const Effects[] = {"KeyboardD1@16.wav", "BellB@11.wav",   "coin03.wav",
                               "swing32.wav",       "tm2_hit002.wav", "crash26.wav"};

std::string PathOf(const std::string& name) { return "Resource/sound/" + name; }

struct Decoded {
    std::vector<std::int16_t> samples; // mono
    int rate = 0;
};

Decoded Decode(const std::string& name)
{
    SDL_AudioSpec spec;
    Uint8* data = nullptr;
    Uint32 length = 0;
    Decoded out;
    if (!SDL_LoadWAV(PathOf(name).c_str(), &spec, &data, &length))
        return out;
    if (spec.format == AUDIO_S16LSB && spec.channels == 1) {
        const auto* samples = reinterpret_cast<const std::int16_t*>(data);
        out.samples.assign(samples, samples + length / 2);
        out.rate = spec.freq;
    }
    SDL_FreeWAV(data);
    return out;
}

TEST(SoundEffects, DecodeShortNotSilentNotClippedNoClick)
{
    for (const char* name : Effects) {
        SCOPED_TRACE(name);
        const Decoded d = Decode(name);
        ASSERT_FALSE(d.samples.empty()) << "not a 16-bit mono WAV: " << SDL_GetError();
        const double seconds = double(d.samples.size()) / d.rate;
        int peak = 0;
        for (std::int16_t s : d.samples)
            peak = std::max(peak, std::abs(int(s)));
        EXPECT_GT(seconds, 0.03);
        EXPECT_LT(seconds, 1.0);
        EXPECT_LE(peak, 29205) << "above -1 dBFS";
        EXPECT_GE(peak, 3277) << "below -20 dBFS";
        // faded in and out: the first and last samples sit near zero
        EXPECT_LT(std::abs(int(d.samples.front())), 300);
        EXPECT_LT(std::abs(int(d.samples.back())), 300);
    }
}

// What sox says of a file: its RMS and peak level (dBFS), and its RMS once everything under
// 250 Hz is filtered out (what a laptop speaker still plays).
struct SoxLevels {
    double rms = 0, peak = 0, rmsAbove250 = 0;
    double ShareAbove250() const { return std::pow(10.0, (rmsAbove250 - rms) / 10); }
};

double SoxStat(const std::string& name, const std::string& effects, const std::string& field)
{
    const std::string command = "sox '" + PathOf(name) + "' -n " + effects + " stats 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return NAN;
    double value = NAN;
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) {
        const std::string text = line;
        if (text.rfind(field, 0) == 0)
            value = std::strtod(text.c_str() + field.size(), nullptr);
    }
    pclose(pipe);
    return value;
}

SoxLevels Measure(const std::string& name)
{
    return {SoxStat(name, "", "RMS lev dB"), SoxStat(name, "", "Pk lev dB"),
            SoxStat(name, "highpass 250", "RMS lev dB")};
}

// Seconds from the start to the loudest sample, and to the end of the last 10 ms that is within
// 30 dB of the loudest 10 ms (how long the sound is heard).
struct Shape {
    double peakAt = 0, heardFor = 0;
};

Shape ShapeOf(const Decoded& d)
{
    Shape shape;
    const std::size_t window = std::size_t(d.rate / 100);
    std::vector<double> power;
    int peak = -1;
    for (std::size_t i = 0; i < d.samples.size(); ++i) {
        if (std::abs(int(d.samples[i])) > peak)
            peak = std::abs(int(d.samples[i])), shape.peakAt = double(i) / d.rate;
        if (i % window == 0)
            power.push_back(0);
        power.back() += double(d.samples[i]) * d.samples[i];
    }
    const double loudest = *std::max_element(power.begin(), power.end());
    for (std::size_t w = 0; w < power.size(); ++w)
        if (power[w] >= loudest / 1000)
            shape.heardFor = double((w + 1) * window) / d.rate;
    return shape;
}

// Each effect says what happened. The burst, which costs a life, carries the most weight (RMS) of
// all, in the middle of the range, for about half a second, yet peaks at -8 dBFS: the music's
// peaks stay under -6 dBFS in the game, so the two together stay under -1 dBFS. The harmless
// crash still reaches small speakers and stays well under the burst; the swing snaps.
TEST(SoundEffects, EachSaysWhatHappened)
{
    std::map<std::string, SoxLevels> levels;
    for (const char* name : Effects) {
        levels[name] = Measure(name);
        const SoxLevels& l = levels[name];
        ASSERT_FALSE(std::isnan(l.rms) || std::isnan(l.peak) || std::isnan(l.rmsAbove250)) << name << ": sox failed";
        std::printf("%-18s RMS %6.1f dB  peak %5.1f dBFS  %3.0f%% above 250 Hz\n", name, l.rms, l.peak,
                    100 * l.ShareAbove250());
    }
    const SoxLevels& burst = levels["crash26.wav"];
    for (const auto& [name, l] : levels) {
        if (name == "crash26.wav")
            continue;
        EXPECT_GE(burst.rms - l.rms, 1.0) << name << " is as strong as the burst";
    }
    EXPECT_LE(burst.peak, -7.95);
    EXPECT_GE(burst.ShareAbove250(), 0.8) << "the burst is a mid-range sound";
    const Shape burstShape = ShapeOf(Decode("crash26.wav"));
    std::printf("burst heard for %.0f ms\n", 1000 * burstShape.heardFor);
    EXPECT_GE(burstShape.heardFor, 0.35);
    EXPECT_LE(burstShape.heardFor, 0.6);

    const SoxLevels& crash = levels["tm2_hit002.wav"];
    EXPECT_GE(crash.ShareAbove250(), 0.4) << "the harmless crash is all rumble";
    EXPECT_GE(burst.rms - crash.rms, 3.0);

    const double swingPeak = ShapeOf(Decode("swing32.wav")).peakAt;
    std::printf("swing peaks at %.0f ms\n", 1000 * swingPeak);
    EXPECT_LE(swingPeak, 0.04) << "the swing does not snap";
}

} // namespace
