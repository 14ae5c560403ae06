/*
 * Chooses each frame's pad bits: the replayed script's while one is set and its end lies ahead,
 * otherwise the live ones. Take also passes the result to recorder and listener; BitsAt only
 * looks.
 */
#include "replay/pad_tape.h"

namespace Platform {

const InputStep* PadTape::Replayed(int frame) const
{
    static constexpr InputStep nothing{0, 0, false};
    if (!replay || frame >= replayEnd)
        return nullptr;
    // Before the script's first step no button is down; returning null here would let the live
    // buttons through.
    const InputStep* step = StepAt(replay->steps, frame);
    return step ? step : &nothing;
}

int PadTape::BitsAt(int frame, int liveBits) const
{
    const InputStep* step = Replayed(frame);
    return step ? step->bits : liveBits;
}

int PadTape::Take(int frame, int liveBits)
{
    const InputStep* step = Replayed(frame);
    const int bits = step ? step->bits : liveBits;
    replayedEscape = step && step->escape;
    if (recorder)
        recorder->Frame(frame, bits);
    if (listener)
        listener->Frame(frame, bits);
    return bits;
}

} // namespace Platform
