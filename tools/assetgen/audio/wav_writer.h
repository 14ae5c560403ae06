// 16-bit PCM WAV files from float samples.
#pragma once

#include <filesystem>
#include <vector>

namespace Assetgen {

constexpr int SoundRate = 44100;

// Scales the mono samples so their peak lands on peakDb (dBFS, below 0), shapes a short fade in
// and out against clicks, and writes a 16-bit mono WAV. False (said on stderr) on failure.
bool WriteWav(const std::filesystem::path& path, std::vector<float> samples, double peakDb);

} // namespace Assetgen
