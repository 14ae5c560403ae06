// Standard MIDI Files read into one time-ordered list of channel messages, with the tempo map applied.
// No SDL and no synthesiser: the game's music player and the tools that render music to audio share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Platform {

// One channel message: status byte (kind in the high nibble, channel in the low one) and its data
// bytes (data2 is 0 for program change and channel pressure).
struct MidiEvent {
    std::uint8_t status;
    std::uint8_t data1;
    std::uint8_t data2;
};

struct MidiSongEvent {
    double seconds; // from the start of the piece
    MidiEvent event;
};

struct MidiSong {
    std::vector<MidiSongEvent> events; // in time order; at the same time, in file order
    double endSeconds = 0.0;           // the end-of-track of the longest track: where a loop starts again
};

// True for a Standard MIDI File whose header chunk and every track chunk it announces lie wholly in the
// file. Cheap: nothing is decoded. A cut file is refused, not played in part (DIFFERENCES.md D3).
bool MidiFileComplete(const unsigned char* bytes, std::size_t size);

// Reads format 0 or 1 with ticks per quarter note. Meta events other than tempo, and system exclusive
// messages, are passed over. False (and an empty song) for anything else or anything broken.
bool ParseMidiSong(const unsigned char* bytes, std::size_t size, MidiSong& song);

} // namespace Platform
