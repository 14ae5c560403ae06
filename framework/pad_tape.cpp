/*
 * Settles one frame's buttons, taped or live, and gives recorder and listener that same result.
 */
#include "framework/pad_tape.h"

namespace Framework {

int PadTape::Take(int frame, int liveBits)
{
    int bits = liveBits;
    replayedEscape = false;
    if (replay && frame < replay->frames) {
        const Platform::InputStep* step = Platform::StepAt(replay->steps, frame);
        // A replayed frame without a step means no buttons.
        bits = step ? step->bits : 0;
        replayedEscape = step && step->escape;
    }
    if (recorder)
        recorder->Frame(frame, bits);
    if (listener)
        listener->Frame(frame, bits);
    return bits;
}

} // namespace Framework
