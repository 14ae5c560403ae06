// Standard MIDI Files (format 1): a conductor track and one track per instrument.
#pragma once

#include "audio/note_table.h"

#include <filesystem>

namespace Assetgen {

// Every track ends exactly on the song's end tick, after all its note-offs, so the piece loops clean.
bool WriteMidi(const std::filesystem::path& path, const Song& song, const char* title);

} // namespace Assetgen
