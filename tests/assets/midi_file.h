// Just enough of a Standard MIDI File reader to measure and replay the generated pieces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace AssetTests {

struct MidiEvent {
    std::uint64_t tick;
    std::uint8_t status, data1, data2; // channel messages only
};

struct MidiTrack {
    std::string name;
    std::vector<MidiEvent> events;
    std::uint64_t end = 0; // tick of its end-of-track
    int hangingNotes = 0;  // keys still down at the end
};

struct MidiMarker {
    std::uint64_t tick;
    std::string text;
};

struct MidiFile {
    int format = -1, division = 0;
    std::uint32_t tempo = 500000; // microseconds per quarter note (the pieces keep one tempo)
    std::uint32_t meterTop = 4, meterBottom = 4;
    std::vector<MidiTrack> tracks;
    std::vector<MidiMarker> markers;

    bool Valid() const { return format >= 0 && division > 0; }
    std::uint64_t End() const;
    std::uint64_t BarTicks() const { return std::uint64_t(division) * 4 * meterTop / meterBottom; }
    double Seconds(std::uint64_t tick) const { return double(tick) / division * tempo / 1e6; }
};

// An empty (not Valid) file when the bytes are not a Standard MIDI File.
MidiFile ReadMidiFile(const std::string& path);

} // namespace AssetTests
