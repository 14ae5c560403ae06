// The one way the game reads a file: whole, into memory, up to a limit. Pictures, sounds, music, the
// ini file, input scripts and recordings all come through here, in every backend.
//
// Only regular files are read (a symbolic link to one is fine). A directory, FIFO, device or socket is
// refused at once, without waiting for a writer or reading a byte, and a file over its limit is
// refused from its size alone, before anything is allocated. So no file on disk can hang the game or
// take more memory than its limit.
#pragma once

#include <cstddef>
#include <cstdio>
#include <vector>

namespace Platform {

// Limits by kind: far above the game's own files (the largest picture is 1.4 MB, the largest sound
// 84 KB, the largest MIDI piece 10 KB), low enough that the worst file of each kind cannot exhaust
// memory (DIFFERENCES.md D13).
// A picture: four full-HD pictures of 32-bit BMP; the decoder's own size check (8192 pixels a side)
// refuses what a larger file could describe anyway.
constexpr std::size_t MaxPictureFileBytes = std::size_t(32) << 20;
// A sound effect: 95 s of 16-bit stereo at 44.1 kHz; the game's longest effect lasts a second.
constexpr std::size_t MaxSoundFileBytes = std::size_t(16) << 20;
// A piece of music (Standard MIDI File): a dense orchestral piece rarely passes 200 KB.
constexpr std::size_t MaxMusicFileBytes = std::size_t(1) << 20;
// Mimi.ini: fifteen keys fit in under 1 KB; the rest is room for comments.
constexpr std::size_t MaxIniFileBytes = std::size_t(1) << 20;
// An input script or recording: a line of about fifteen bytes for every frame (a recording writes one
// only when the buttons change) is over five hours at 60 fps.
constexpr std::size_t MaxScriptFileBytes = std::size_t(16) << 20;
// A controller mapping file (SDL's game controller database format): the largest public database
// is well under 1 MB.
constexpr std::size_t MaxPadMappingFileBytes = std::size_t(16) << 20;

// Why a file was not read.
enum class FileFault {
    None,
    Missing,    // no such file (or a folder on its path is missing)
    NotRegular, // a directory, FIFO, device or socket
    TooLarge,   // over the limit for its kind
    Unreadable, // no permission, an input/output error, or it changed size while being read
};

// A few words for a message: "is not a regular file".
const char* DescribeFileFault(FileFault fault);

// Reads the whole regular file at path into bytes. False (bytes empty, *fault saying why) when it
// cannot be opened or read, is not a regular file, or holds more than maxBytes.
bool ReadWholeFile(const char* path, std::size_t maxBytes, std::vector<unsigned char>& bytes,
                   FileFault* fault = nullptr);

// Standard input, whole: a pipe or terminal is read until its end but never past maxBytes (one byte
// more is a failure), so memory stays bounded even when it never ends.
bool ReadWholeStandardInput(std::size_t maxBytes, std::vector<unsigned char>& bytes, FileFault* fault = nullptr);

// True when path names a regular file (or a link to one), found without blocking. For files that
// other libraries open by name (the SoundFont, the font): it keeps a FIFO or device out of them.
bool IsRegularFile(const char* path);

// Creates or empties the regular file at path for writing. Null when path is anything else (a FIFO
// is refused without waiting for a reader) or cannot be written.
std::FILE* CreateRegularFile(const char* path);

} // namespace Platform
