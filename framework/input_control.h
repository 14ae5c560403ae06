// Twelve buttons with edge-aware states, fed once a frame from the platform's pad bits.
#pragma once

namespace Framework {

enum ButtonState : int { Off = 0, Pressed = 1, Held = 2, Released = 3 };

// clang-format off
enum ButtonIndex : int {
    Up = 0, Down, Left, Right,
    Button1, Button2, Button3, Button4, Button5, Button6, Button7, Button8,
    ButtonCount
};
// clang-format on

struct ButtonRecord {
    bool on = false;
    ButtonState state = Off;
    int onFrames = 0;  // consecutive frames down, counting this one
    int offFrames = 0; // consecutive frames up, counting this one
};

class InputControl {
public:
    InputControl() = default;
    virtual ~InputControl() = default;

    // Advances every button by one frame with the given bit field.
    void Update(int bits);

    int padBits = 0;
    ButtonRecord buttons[ButtonCount];
};

// The pad bit of each button, in index order (Up is 0x8, Down 0x1, ...).
extern const int ButtonMask[ButtonCount];

} // namespace Framework
