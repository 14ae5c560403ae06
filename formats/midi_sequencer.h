// Plays a MidiSong against a clock of sample frames: whoever renders the audio asks how many frames it
// may render before the next message is due, and the sequencer hands the due messages to a sink first.
// Messages fall on their exact frame, and a looping piece jumps back to its start on the very frame of
// its end-of-track, so a loop has no gap.
//
//     MidiSequencer sequencer(song, 44100, true);
//     while (frames > 0) {
//         const int n = sequencer.Advance(std::min(frames, 512), sink); // sends what is due now
//         synth.Render(n);                                               // n >= 1
//         frames -= n;
//     }
#pragma once

#include <cstdint>

#include "formats/midi_song.h"

namespace Platform {

class MidiSink {
public:
    virtual ~MidiSink() = default;
    virtual void Send(const MidiEvent& event) = 0;
    // The piece reached its end-of-track: release every sounding note (they ring out). A looping piece
    // starts again right after, on the same frame.
    virtual void EndOfPiece() = 0;
};

class MidiSequencer {
public:
    MidiSequencer() = default;
    // The song must outlive the sequencer. Nothing is allocated here or later.
    MidiSequencer(const MidiSong& song, int sampleRate, bool loops);

    // Sends the sink every message due at the current frame (at the end of the piece: EndOfPiece, then,
    // when looping, the messages at the start), then moves on by the frames until the next message or
    // the end, at most maxFrames (> 0), and returns that count (at least 1). Once a piece that does not
    // loop has ended it sends nothing and returns maxFrames.
    int Advance(int maxFrames, MidiSink& sink);

    bool Playing() const { return song != nullptr && !finished; }
    std::uint32_t Position() const { return position; }   // frames since the start of this pass
    std::uint32_t LoopFrames() const { return endFrame; } // length of one pass in frames (at least 1)
    int LoopsDone() const { return loopsDone; }           // how often it has jumped back to the start

private:
    // Where a time falls in frames; times past the frame counter's range stay at its end.
    std::uint32_t FrameOf(double seconds) const;

    const MidiSong* song = nullptr;
    int sampleRate = 0;
    bool loops = false;
    bool finished = false;
    std::uint32_t endFrame = 1;
    std::uint32_t position = 0;
    std::size_t nextEvent = 0;
    int loopsDone = 0;
};

} // namespace Platform
