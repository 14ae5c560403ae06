/*
 * Takes its own copy of the samples, fades both ends, measures the peak, then streams a 44-byte
 * header and the samples scaled to 16 bits, low byte first.
 */
#include "audio/wav_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>

namespace Assetgen {

namespace {

void PutLittle(std::ofstream& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.put(char(value >> (8 * i) & 0xFF));
}

} // namespace

bool WriteWav(const std::filesystem::path& path, std::vector<float> samples, double peakDb)
{
    // 3 ms in, 15 ms out: long enough to kill a click, short enough to keep the attack.
    const std::size_t fadeIn = std::min<std::size_t>(samples.size() / 4, SoundRate * 3 / 1000);
    // At 44100 Hz the fades take 132 and 661 samples; the cap of a quarter each keeps them from
    // overlapping in a very short sound.
    const std::size_t fadeOut = std::min<std::size_t>(samples.size() / 4, SoundRate * 15 / 1000);
    for (std::size_t i = 0; i < fadeIn; ++i)
        samples[i] *= float(i) / float(fadeIn);
    for (std::size_t i = 0; i < fadeOut; ++i)
        samples[samples.size() - 1 - i] *= float(i) / float(fadeOut);

    // Measured after the fades, since they may have lowered the loudest sample.
    float peak = 0.0f;
    for (float s : samples)
        peak = std::max(peak, std::fabs(s));
    // Catches empty input too, and returns before the division by peak and before the file is
    // opened.
    if (peak <= 0.0f) {
        std::fprintf(stderr, "assetgen: %s would be silent\n", path.string().c_str());
        return false;
    }
    // With peakDb -6 and a peak of 0.5, the factor is about 0.501 * 32767 / 0.5, so that peak
    // lands near 16422.
    const double scale = 32767.0 * std::pow(10.0, peakDb / 20.0) / peak;

    std::ofstream out(path, std::ios::binary);
    const std::uint32_t dataBytes = std::uint32_t(samples.size() * 2);
    out.write("RIFF", 4);
    // RIFF's size leaves out its own first 8 bytes: 44 - 8 = 36.
    PutLittle(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    PutLittle(out, 16, 4);
    PutLittle(out, 1, 2); // PCM
    PutLittle(out, 1, 2); // mono
    PutLittle(out, SoundRate, 4);
    PutLittle(out, SoundRate * 2, 4);
    PutLittle(out, 2, 2);
    PutLittle(out, 16, 2);
    out.write("data", 4);
    PutLittle(out, dataBytes, 4);
    for (float s : samples)
        PutLittle(out, std::uint16_t(std::int16_t(std::lround(s * scale))), 2);
    if (!out) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

} // namespace Assetgen
