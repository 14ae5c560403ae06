// The one way the game reads a file: whole, into memory, up to a limit. Pictures, sounds, music, the
// ini file and mimi-trace's input script all come through here, in both backends.
#pragma once

#include <cstddef>
#include <vector>

namespace Platform {

// Limits by kind: far above the game's own files, low enough that a wrong file cannot exhaust memory
// (DIFFERENCES.md D13).
constexpr std::size_t MaxPictureFileBytes = std::size_t(32) << 20;
constexpr std::size_t MaxSoundFileBytes = std::size_t(32) << 20;
constexpr std::size_t MaxIniFileBytes = std::size_t(16) << 20;
constexpr std::size_t MaxScriptFileBytes = std::size_t(64) << 20;
constexpr std::size_t MaxPadMappingFileBytes = std::size_t(16) << 20;

// Reads the whole file at path into bytes. False (bytes empty) when it cannot be opened or read, or
// holds more than maxBytes.
bool ReadWholeFile(const char* path, std::size_t maxBytes, std::vector<unsigned char>& bytes);

} // namespace Platform
