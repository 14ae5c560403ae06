#include "framework/input_control.h"

namespace Framework {

const int ButtonBit[ButtonCount] = {3, 0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11};

void InputControl::Update(int bits)
{
    for (int i = 0; i < ButtonCount; ++i) {
        ButtonRecord& button = buttons[i];
        const bool now = (bits >> ButtonBit[i]) & 1;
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
