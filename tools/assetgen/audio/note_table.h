// Reads a piece of music from its note table (a text file beside this header) into notes on ticks.
//
// The table, line by line (' #' starts a comment; C#5 is a sharp):
//   tempo 100                      quarter notes per minute
//   meter 2 4                      time signature
//   track NAME ch=0 prog=8 vol=100 pan=64 vel=90 style=notes oct=4 step=1 shift=0
//       style: notes (written out), pad (held chords), bass (roots and fifths every step beats),
//       arp (broken chords every step beats), comp (the chord struck on the second half of each
//       step: the "pah" of an oom-pah), drums (written out, names such as jingle or tamb);
//       shift moves the notes sent to the track by semitones (12: an octave up)
//   part NAME                      starts a block of bars
//   VOICE | D5:1 C#5:3/4 B4:1/4 | A4:3/2 G4:1/2 |    bars of a voice; r is a rest, C4+E4:2 a chord
//   chords | D | D:1 A:1 | Bm G |  the harmony the pad, bass and arp tracks play
//   play PART [VOICE=TRACK ...] [+TRACK ...]   appends the part, voices sent to other tracks,
//                                              +TRACK accompanies it from the chords
// The voice named "melody" is the tune: each section records the tracks that carry it.
// Every bar must add up to the meter, and every voice of a part must have the part's bar count.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Assetgen {

constexpr int TicksPerQuarter = 480;

struct SongTrack {
    std::string name;
    int channel = 0, program = 0, volume = 100, pan = 64, velocity = 90, octave = 4;
    std::string style = "notes";
    double step = 1.0; // in quarter notes
    int shift = 0;     // semitones added to the notes of voices sent here
};

struct SongNote {
    int track;
    std::uint32_t start, length; // ticks
    int pitch, velocity;
};

// One play of a part: where it starts and which tracks carry its "melody" voice (none: no tune).
struct SongSection {
    std::uint32_t start;
    std::string name;
    std::vector<int> melodyTracks;
};

struct Song {
    double tempo = 120.0;
    int meterTop = 4, meterBottom = 4;
    std::vector<SongTrack> tracks;
    std::vector<SongNote> notes;
    std::vector<SongSection> sections;
    std::uint32_t endTick = 0; // the loop point: a bar line
    std::uint32_t BarTicks() const { return std::uint32_t(meterTop * TicksPerQuarter * 4 / meterBottom); }
};

// False (after saying where and why on stderr) when the table cannot be read or does not add up.
bool ReadNoteTable(const std::filesystem::path& path, Song& song);

} // namespace Assetgen
