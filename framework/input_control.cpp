/*
 * Turns one frame's pad bits into a state and run lengths for each button, by comparing each bit
 * with the button's previous on flag.
 */
#include "framework/input_control.h"

#include "platform/platform.h"

namespace Framework {

using Platform::PadButton;

const int ButtonMask[ButtonCount] = {
    Platform::PadUp, Platform::PadDown, Platform::PadLeft, Platform::PadRight, PadButton(1), PadButton(2),
    PadButton(3),    PadButton(4),      PadButton(5),      PadButton(6),       PadButton(7), PadButton(8),
};

void InputControl::Update(int bits)
{
    for (int i = 0; i < ButtonCount; ++i) {
        ButtonRecord& button = buttons[i];
        const bool now = (bits & ButtonMask[i]) != 0;
        // Read before on is overwritten, or Pressed and Released could not occur. Bits down, down,
        // up give Pressed, Held, Released.
        const bool was = button.on;
        button.on = now;
        if (now) {
            ++button.onFrames;
            button.offFrames = 0;
        } else {
            ++button.offFrames;
            button.onFrames = 0;
        }
        button.state = now ? (was ? Held : Pressed) : (was ? Released : Off);
    }
}

} // namespace Framework
