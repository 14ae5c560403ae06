#include "backends/web/web_page.h"

#include <emscripten/html5.h>

#include <cstdlib>

#include "backends/web/frame_pacing.h"

// Defined by web_page.js and web_window.js (emscripten JS libraries: a missing one fails the link).
extern "C" {
char* mimi_page_settings();
int mimi_paused();
void mimi_frame_time(double t);
void mimi_ended(int status);
void mimi_draw_on_screen(int on);
}

namespace Platform {

namespace {
bool (*frameStep)(bool shown) = nullptr;
int (*frameFinish)() = nullptr;
bool freeRunning = false;
bool drawingOnScreen = false;
FramePacing pacing;

// The steps this frame runs, each with the clock it reads; without pacing, one at the frame's time.
// Where the game draws straight onto the visible canvas, only the frame's last step draws: the browser
// shows the canvas once the frame is over, so a step before it would draw a picture nobody sees (a
// whole frame's drawing wasted, where the display is too slow for the game's 60 steps a second).
bool RunSteps(double time)
{
    if (freeRunning) {
        mimi_frame_time(time);
        return frameStep(true);
    }
    const int steps = pacing.Frame(time);
    for (int i = 0; i < steps; ++i) {
        // The step before may have opened the last file that has arrived, or asked for music still on
        // its way: the page holds the game from there, not only from the next animation frame (the
        // picture stays the one of the frame before until it goes on).
        if (i > 0 && mimi_paused())
            break;
        mimi_frame_time(pacing.StepClock(i));
        if (!frameStep(!drawingOnScreen || i == steps - 1))
            return false;
    }
    return true;
}

EM_BOOL OnAnimationFrame(double time, void*)
{
    if (mimi_paused())
        return EM_TRUE;
    const bool goOn = RunSteps(time);
    mimi_frame_time(-1);
    if (goOn)
        return EM_TRUE;
    mimi_ended(frameFinish());
    return EM_FALSE;
}
} // namespace

std::string PageSettings()
{
    char* text = mimi_page_settings();
    std::string settings = text ? text : "";
    std::free(text);
    return settings;
}

void DrawOnScreen(bool on)
{
    drawingOnScreen = on;
    mimi_draw_on_screen(on ? 1 : 0);
}

void RunAnimationFrames(bool (*step)(bool shown), int (*finish)(), bool unpaced)
{
    frameStep = step;
    frameFinish = finish;
    freeRunning = unpaced;
    emscripten_request_animation_frame_loop(OnAnimationFrame, nullptr);
}

} // namespace Platform
