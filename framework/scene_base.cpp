/*
 * Runs a scene's frame: buttons pass through the tape into the input tracker, then Update, then
 * Draw if the frame is drawn.
 */
#include "framework/scene_base.h"

#include <cstdio>

#include "framework/application.h"
#include "platform/platform.h"

namespace Framework {

SceneBase* SceneBase::Run()
{
    InputControl& input = app->input;
    input.padBits = 0;
    input.padBits = app->tape.Take(app->frameCount, Platform::ReadPadInput(Platform::PadKeyboardAndFirstPad));
    input.Update(input.padBits);
    SceneBase* next = Update();
    if (app->DrawsFrame())
        Draw();
    // Update and Draw see the count before this step, so a scene's first frame is 0 and FadeIn
    // starts at black.
    ++frameCount;
    return next;
}

void SceneBase::Summary(char* text, int size) const
{
    if (size > 0)
        text[0] = '\0';
}

void SceneNotMade()
{
    std::fputs("mimi: out of memory: cannot make the next scene\n", stderr);
    app->exitStatus = ExitFailure;
}

void SceneBase::FadeIn() const
{
    const int b = frameCount >= 32 ? 255 : frameCount * 8; // 8 x 32 = 256 would be one past white
    Platform::SetBrightness(b, b, b);
}

} // namespace Framework
