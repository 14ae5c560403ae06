// Between the platform's pad read and the input tracker: a recording's buttons in place of the live
// ones while it lasts (a replay), and every frame's buttons handed to a recording being written.
#pragma once

#include "replay/input_script.h"

namespace Framework {

// Told every frame's buttons, as the game goes by them (the page's recorder of single games).
class FrameListener {
public:
    virtual ~FrameListener() = default;
    virtual void Frame(int frame, int bits) = 0;
};

class PadTape {
public:
    // Frames before the end of `script` take its buttons; the keyboard and pads count again after it.
    // The script must outlive the tape's use of it; null stops replaying.
    void Replay(const Platform::InputScript* script) { replay = script; }
    // Every frame's buttons go to `writer` from now on; null stops recording.
    void Record(Platform::RecordingWriter* writer) { recorder = writer; }
    // Every frame's buttons go to `listener` too; null stops.
    void Listen(FrameListener* to) { listener = to; }

    // The pad bits application frame `frame` goes by, given what the platform read for it.
    int Take(int frame, int liveBits);
    // Escape was held in the replayed frame last taken.
    bool ReplayedEscape() const { return replayedEscape; }

private:
    const Platform::InputScript* replay = nullptr;
    Platform::RecordingWriter* recorder = nullptr;
    FrameListener* listener = nullptr;
    bool replayedEscape = false;
};

} // namespace Framework
