// The one way recorded buttons reach the game: between the platform's pad read and the input tracker,
// a script's or recording's buttons stand in for the live ones while it lasts, and every frame's
// buttons go to a recording being written. The game's --replay, mimi-trace, the board's verifier and
// the tests all replay through it.
#pragma once

#include <climits>

#include "replay/input_script.h"

namespace Platform {

// Told every frame's buttons, as the game goes by them (the page's recorder of single games).
class FrameListener {
public:
    virtual ~FrameListener() = default;
    virtual void Frame(int frame, int bits) = 0;
};

class PadTape {
public:
    // Replay's end for a run that has no live buttons to come back to (the record backend): the last
    // step stays held to the end of the run.
    static constexpr long long WholeRun = LLONG_MAX;

    // Frames before `endFrame` take the buttons of `script`'s steps (the step in force, the last one
    // held); from `endFrame` on the keyboard and pads count again. A recording ends at its `frames`.
    // The script must outlive the tape's use of it; null stops replaying.
    void Replay(const InputScript* script, long long endFrame)
    {
        replay = script;
        replayEnd = endFrame;
    }
    // Every frame's buttons go to `writer` from now on; null stops recording.
    void Record(RecordingWriter* writer) { recorder = writer; }
    // Every frame's buttons go to `listener` too; null stops.
    void Listen(FrameListener* to) { listener = to; }

    // The pad bits frame `frame` goes by, given what the platform read for it; nothing is told.
    int BitsAt(int frame, int liveBits) const;
    // BitsAt, handed to the recording and the listener; the frame's Escape is kept for ReplayedEscape.
    int Take(int frame, int liveBits);
    // Escape was held in the replayed frame last taken.
    bool ReplayedEscape() const { return replayedEscape; }

private:
    const InputStep* Replayed(int frame) const;

    const InputScript* replay = nullptr;
    long long replayEnd = 0;
    RecordingWriter* recorder = nullptr;
    FrameListener* listener = nullptr;
    bool replayedEscape = false;
};

} // namespace Platform
