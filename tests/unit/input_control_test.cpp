#include <gtest/gtest.h>

#include "framework/input_control.h"

using namespace Framework;

// One button through a sequence of frames: the state and counters after each.
TEST(InputControl, StatesAndCountersFollowTheBit)
{
    struct Step {
        bool down;
        ButtonState state;
        int onFrames, offFrames;
    };
    // clang-format off
    const Step steps[] = {
        {false, Off, 0, 1},     {true, Pressed, 1, 0}, {true, Held, 2, 0},     {false, Released, 0, 1},
        {false, Off, 0, 2},     {true, Pressed, 1, 0}, {false, Released, 0, 1}, {true, Pressed, 1, 0},
    };
    // clang-format on
    InputControl input;
    int frame = 0;
    for (const Step& step : steps) {
        input.Update(step.down ? 0x40 : 0); // Button3 is bit 6
        const ButtonRecord& b = input.buttons[Button3];
        EXPECT_EQ(b.on, step.down) << "frame " << frame;
        EXPECT_EQ(b.state, step.state) << "frame " << frame;
        EXPECT_EQ(b.onFrames, step.onFrames) << "frame " << frame;
        EXPECT_EQ(b.offFrames, step.offFrames) << "frame " << frame;
        ++frame;
    }
}

// The directions are not in bit order: Up is bit 3, Down bit 0, Left bit 1, Right bit 2.
TEST(InputControl, EachBitDrivesItsOwnButton)
{
    const int expectedBit[ButtonCount] = {3, 0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11};
    for (int button = 0; button < ButtonCount; ++button) {
        InputControl input;
        input.Update(1 << expectedBit[button]);
        for (int other = 0; other < ButtonCount; ++other)
            EXPECT_EQ(input.buttons[other].state, other == button ? Pressed : Off)
                << "bit " << expectedBit[button] << " button " << other;
    }
    InputControl input;
    input.Update(0xF000); // Escape, Space and further pad buttons are not tracked
    for (const ButtonRecord& b : input.buttons)
        EXPECT_FALSE(b.on);
}
