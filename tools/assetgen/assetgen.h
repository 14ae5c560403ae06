#pragma once

#include <filesystem>

namespace Assetgen {

// Each writes its files into the folder and returns false (after saying why on stderr) on failure.
bool WriteImages(const std::filesystem::path& imageDir); // images/
bool WriteSounds(const std::filesystem::path& soundDir); // audio/: the six WAV effects
bool WriteMusic(const std::filesystem::path& soundDir);  // audio/: the three MIDI pieces

} // namespace Assetgen
