/*
 * Runs the game from the browser's animation frames and copies the page's settings text into a C++
 * string.
 */
#include "backends/web/page.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdlib>

// The caller owns the _malloc buffer, which has one byte beyond the UTF-8 length for the
// terminator.
EM_JS(char*, mimi_page_settings, (), {
    var text = Module["mimiSettings"] || "";
    var size = lengthBytesUTF8(text) + 1;
    var buffer = _malloc(size);
    stringToUTF8(text, buffer, size);
    return buffer;
});
EM_JS(int, mimi_paused, (), { return MimiWeb.paused() ? 1 : 0; });
EM_JS(void, mimi_frame_time, (double t), { MimiWeb.setFrameTime(t); });
EM_JS(void, mimi_ended, (int status), { MimiWeb.ended(status); });

namespace Platform {

namespace {
bool (*frameStep)() = nullptr;
int (*frameFinish)() = nullptr;

EM_BOOL OnAnimationFrame(double time, void*)
{
    // EM_TRUE keeps the callback scheduled, so a paused page skips the step but asks again next
    // frame.
    if (mimi_paused())
        return EM_TRUE;
    mimi_frame_time(time);
    const bool goOn = frameStep();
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

void RunAnimationFrames(bool (*step)(), int (*finish)())
{
    // Both pointers are set before the loop is requested, because the callback calls through them
    // unchecked.
    frameStep = step;
    frameFinish = finish;
    emscripten_request_animation_frame_loop(OnAnimationFrame, nullptr);
}

} // namespace Platform
