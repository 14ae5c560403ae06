// The one mapping of raw input to the game's pad bits that the desktop and the browser share.
#include "platform/input_map.h"

#include <gtest/gtest.h>

#include "platform/platform.h"

namespace {

using Platform::InputMap;
using Platform::Key;
using Platform::PadControl;
using Platform::PadDown;
using Platform::PadFirstPad;
using Platform::PadKeyboard;
using Platform::PadKeyboardAndFirstPad;
using Platform::PadLeft;
using Platform::PadRight;
using Platform::PadUp;
using Platform::StickBits;

constexpr int Button(int n) { return Platform::PadButton(n); }

// Nothing inside a circle round the centre; past it eight directions of 45 degrees each, so a stick a
// little off straight moves one way only (DIFFERENCES.md D17).
TEST(StickBits, ARoundDeadZoneAndEightDirections)
{
    struct Case {
        int x, y;
        int bits;
    } cases[] = {
        {0, 0, 0},
        {3000, -2500, 0}, // drift
        {7900, 0, 0},
        {0, -7900, 0},
        {5600, 5600, 0}, // 7920 from the centre: a square dead zone would let it through
        {8001, 0, PadRight},
        {8100, 0, PadRight},
        {-8100, 0, PadLeft},
        {0, -8100, PadUp},
        {0, 8100, PadDown},
        {5800, 5800, PadRight | PadDown}, // 8202 from the centre
        {32767, 0, PadRight},
        {-32768, 0, PadLeft},
        {0, -32768, PadUp},
        {0, 32767, PadDown},
        {-32768, -32768, PadLeft | PadUp},
        {32767, -12000, PadRight},         // 20 degrees above straight right: still only right
        {32767, -15000, PadRight | PadUp}, // 25 degrees
        {29490, -9830, PadRight},          // a pad's (0.9, -0.3): runs right, does not jump
        {-23170, -23170, PadLeft | PadUp},
        {23170, 23170, PadRight | PadDown},
        {-12000, 32767, PadDown}, // 20 degrees beside straight down
        {-15000, 32767, PadLeft | PadDown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StickBits(c.x, c.y), c.bits) << "stick at " << c.x << ", " << c.y;
}

// Each key its bit, the arrows and the number pad alike; keys that only IsKeyDown asks about have none.
TEST(InputMap, EveryKeyItsBit)
{
    struct Case {
        Key key;
        int bits;
    } cases[] = {
        {Key::Down, PadDown},   {Key::Numpad2, PadDown},  {Key::Left, PadLeft}, {Key::Numpad4, PadLeft},
        {Key::Right, PadRight}, {Key::Numpad6, PadRight}, {Key::Up, PadUp},     {Key::Numpad8, PadUp},
        {Key::Z, Button(1)},    {Key::X, Button(2)},      {Key::C, Button(3)},  {Key::A, Button(4)},
        {Key::S, Button(5)},    {Key::D, Button(6)},      {Key::Q, Button(7)},  {Key::W, Button(8)},
        {Key::Escape, 0},       {Key::Return, 0},         {Key::Space, 0},
    };
    for (const Case& c : cases) {
        InputMap map;
        map.SetPadConnected(true);
        map.SetKey(c.key, true);
        EXPECT_EQ(map.Read(PadKeyboard), c.bits) << "key " << static_cast<int>(c.key);
        EXPECT_EQ(map.Read(PadFirstPad), 0) << "a key is not the pad";
        EXPECT_EQ(map.Read(PadKeyboardAndFirstPad), c.bits) << "held, it stays down";
        map.SetKey(c.key, false);
        EXPECT_EQ(map.Read(PadKeyboard), 0);
    }
}

TEST(InputMap, EveryPadControlItsBit)
{
    struct Case {
        PadControl control;
        int bits;
    } cases[] = {
        {PadControl::DpadDown, PadDown},       {PadControl::DpadLeft, PadLeft},
        {PadControl::DpadRight, PadRight},     {PadControl::DpadUp, PadUp},
        {PadControl::FaceBottom, Button(1)},   {PadControl::FaceRight, Button(2)},
        {PadControl::FaceLeft, Button(3)},     {PadControl::FaceTop, Button(4)},
        {PadControl::LeftShoulder, Button(5)}, {PadControl::RightShoulder, Button(6)},
        {PadControl::Back, Button(7)},         {PadControl::Start, Button(8)},
    };
    for (const Case& c : cases) {
        InputMap map;
        map.SetPadConnected(true);
        map.SetPadControl(c.control, true);
        EXPECT_EQ(map.Read(PadFirstPad), c.bits) << "control " << static_cast<int>(c.control);
        EXPECT_EQ(map.Read(PadKeyboard), 0) << "the pad is not a key";
        map.SetPadControl(c.control, false);
        EXPECT_EQ(map.Read(PadKeyboardAndFirstPad), 0);
    }
}

// A key or pad button that goes down and up between two reads still counts, for one read only; a key
// reported down again while held (the keyboard's repeat) is no new press.
TEST(InputMap, AQuickTapCountsForOneRead)
{
    InputMap map;
    map.SetPadConnected(true);
    map.SetKey(Key::Z, true);
    map.SetKey(Key::Z, false);
    map.SetPadControl(PadControl::FaceRight, true);
    map.SetPadControl(PadControl::FaceRight, false);
    EXPECT_EQ(map.Read(PadKeyboardAndFirstPad), Button(1) | Button(2));
    EXPECT_EQ(map.Read(PadKeyboardAndFirstPad), 0);

    map.SetKey(Key::X, true);
    EXPECT_EQ(map.Read(PadKeyboard), Button(2));
    map.SetKey(Key::X, true); // repeat
    map.SetKey(Key::X, false);
    EXPECT_EQ(map.Read(PadKeyboard), 0) << "a repeat of a held key is no tap";

    // Each half keeps its own taps until it is read.
    map.SetKey(Key::C, true);
    map.SetKey(Key::C, false);
    EXPECT_EQ(map.Read(PadFirstPad), 0);
    EXPECT_EQ(map.Read(PadKeyboard), Button(3));
}

// Escape tapped between two frames still ends the game: IsKeyDown sees it once.
TEST(InputMap, IsKeyDownSeesATapOnce)
{
    InputMap map;
    EXPECT_FALSE(map.IsKeyDown(Platform::KeyEscape));
    map.SetKey(Key::Escape, true);
    map.SetKey(Key::Escape, false);
    EXPECT_TRUE(map.IsKeyDown(Platform::KeyEscape));
    EXPECT_FALSE(map.IsKeyDown(Platform::KeyEscape));
    map.SetKey(Key::Escape, true);
    EXPECT_TRUE(map.IsKeyDown(Platform::KeyEscape));
    EXPECT_TRUE(map.IsKeyDown(Platform::KeyEscape)) << "held, it stays down";
    EXPECT_FALSE(map.IsKeyDown(0x1C)) << "Return is another key";
    EXPECT_FALSE(map.IsKeyDown(0x42)) << "a key the game has no name for";
}

// Focus lost: nothing stays held and no tap is left over; the next press counts again.
TEST(InputMap, ReleasingAllKeysForgetsHeldKeysAndTaps)
{
    InputMap map;
    map.SetKey(Key::Left, true);
    map.SetKey(Key::Escape, true);
    map.SetKey(Key::Z, true);
    map.SetKey(Key::Z, false);
    map.ReleaseAllKeys();
    EXPECT_EQ(map.Read(PadKeyboard), 0);
    EXPECT_FALSE(map.IsKeyDown(Platform::KeyEscape));
    map.SetKey(Key::Left, true);
    EXPECT_EQ(map.Read(PadKeyboard), PadLeft);
}

// No pad, no pad bits; a pad that goes lets go of all it held, a press not yet read and the stick
// too, and the next pad starts from nothing.
TEST(InputMap, APadThatGoesLetsGoOfEverything)
{
    InputMap map;
    map.SetPadControl(PadControl::Start, true);
    map.SetStick(32767, 0);
    EXPECT_EQ(map.Read(PadFirstPad), 0) << "no pad is connected";

    map.SetPadConnected(true);
    map.SetPadControl(PadControl::DpadUp, true);
    map.SetStick(0, 30000);
    map.SetPadControl(PadControl::FaceTop, true);
    map.SetPadControl(PadControl::FaceTop, false);
    map.SetKey(Key::Z, true);
    map.SetPadConnected(false);
    EXPECT_EQ(map.Read(PadKeyboardAndFirstPad), Button(1)) << "the keyboard goes on";
    map.SetPadConnected(true);
    EXPECT_EQ(map.Read(PadFirstPad), 0) << "a new pad brings nothing of the old one";
}

TEST(InputMap, TheStickAndTheDpadAddUp)
{
    InputMap map;
    map.SetPadConnected(true);
    map.SetPadControl(PadControl::DpadLeft, true);
    map.SetStick(0, -30000);
    EXPECT_EQ(map.Read(PadFirstPad), PadLeft | PadUp);
    map.SetStick(0, 0);
    EXPECT_EQ(map.Read(PadFirstPad), PadLeft) << "the d-pad still holds left";
}

} // namespace
