// How many game steps each animation frame of a browser runs, and what the clock reads in each, so
// that the game advances at its own rate (a step every 16.7 ms, as on a 60 Hz desktop) on a display of
// any refresh rate.
//
// The steps are paid out of the time that passes between animation frames: one per frame at 60 Hz,
// two and three frames apart at 144 Hz, one or two per frame at 50 Hz, two per frame at 30 Hz. A
// display a hair off 60 Hz (59.94 Hz) is locked onto: one step per frame, never a skipped or doubled
// one. At most two steps run in one frame; time owed beyond that and a half step of slack for late
// frames (a stall, a background tab, a machine too slow for the display) is dropped rather than
// caught up with a burst of steps.
//
// The clock a step reads follows the frames' own time and is a whole step period after the step
// before, so the frame timer (a frame at least 16 ms after the last) always finds the step due and
// its FPS figure counts the steps the player sees in a second.
#pragma once

namespace Platform {

class FramePacing {
public:
    static constexpr double StepMs = 1000.0 / 60.0;
    static constexpr int MostStepsPerFrame = 2;

    // The animation frame at timeMs (the browser's frame timestamp): how many steps it runs, 0 to 2.
    int Frame(double timeMs);
    // The clock the nth step (0-based) of the last frame reads, in milliseconds.
    double StepClock(int n) const { return firstStep + n * StepMs; }

private:
    bool started = false;
    double clock = 0;     // the latest frame timestamp
    double due = 0;       // when the next step is due
    double firstStep = 0; // the clock of the last frame's first step
};

} // namespace Platform
