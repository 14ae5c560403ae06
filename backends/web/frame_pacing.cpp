#include "backends/web/frame_pacing.h"

#include <cmath>

namespace Platform {

namespace {
// A step may run this much before it is due, so that a timestamp a hair early does not put it off a
// whole frame.
constexpr double EarlyMs = 1.0;
// Time owed beyond the steps of one frame that is still paid later: late frames at 30 Hz lose nothing.
constexpr double SlackMs = FramePacing::StepMs / 2;
// Where the next step falls within LockMs of the next frame, it is drawn a tenth of the way onto it
// each frame: a display up to 0.1 ms a frame off 60 Hz stays at one step per frame.
constexpr double LockMs = 1.0;
constexpr double LockPull = 0.1;
} // namespace

int FramePacing::Frame(double timeMs)
{
    if (!started) {
        started = true;
        clock = timeMs;
        due = timeMs;
    }
    if (timeMs > clock) // a timestamp that goes back is taken as no time passing
        clock = timeMs;
    const double oldestDue = clock - (MostStepsPerFrame - 1) * StepMs - SlackMs;
    if (due < oldestDue)
        due = oldestDue;
    firstStep = due;
    int steps = 0;
    while (steps < MostStepsPerFrame && due <= clock + EarlyMs) {
        due += StepMs;
        ++steps;
    }
    // Where a frame of a 60 Hz display will next come, if the next step is due about then.
    const double offFrame = clock + StepMs - due;
    if (steps > 0 && std::abs(offFrame) < LockMs)
        due += offFrame * LockPull;
    return steps;
}

} // namespace Platform
