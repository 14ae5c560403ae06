#include "platform/input_map.h"

#include <cstdlib>

#include "platform/platform.h"

namespace Platform {

namespace {

constexpr int Index(Key key) { return static_cast<int>(key); }
constexpr int Index(PadControl control) { return static_cast<int>(control); }

// The keys' bits; the arrows and the number pad's 2, 4, 6, 8 both steer.
// clang-format off
constexpr int KeyBits[Index(Key::Count)] = {
    PadDown,       PadLeft,       PadRight,      PadUp,         // arrows
    PadDown,       PadLeft,       PadRight,      PadUp,         // number pad
    PadButton(1),  PadButton(2),  PadButton(3),  PadButton(4),  // Z X C A
    PadButton(5),  PadButton(6),  PadButton(7),  PadButton(8),  // S D Q W
    0,             0,             0,                            // Escape, Return, Space
};

constexpr int PadBits[Index(PadControl::Count)] = {
    PadDown,       PadLeft,       PadRight,      PadUp,         // d-pad
    PadButton(1),  PadButton(2),  PadButton(3),  PadButton(4),  // bottom, right, left, top
    PadButton(5),  PadButton(6),  PadButton(7),  PadButton(8),  // shoulders, Back, Start
};

// The few DirectInput scan codes anyone asks IsKeyDown about.
struct DirectKey {
    int code;
    Key key;
};
constexpr DirectKey DirectKeys[] = {
    {0x01, Key::Escape}, {0x10, Key::Q},    {0x11, Key::W},     {0x1C, Key::Return}, {0x1E, Key::A},
    {0x1F, Key::S},      {0x20, Key::D},    {0x2C, Key::Z},     {0x2D, Key::X},      {0x2E, Key::C},
    {0x39, Key::Space},  {0xC8, Key::Up},   {0xCB, Key::Left},  {0xCD, Key::Right},  {0xD0, Key::Down},
};
// clang-format on

} // namespace

// Nothing inside a circle round the centre (a resting or drifting stick); past it eight directions of
// 45 degrees, so a stick pushed a little off straight right only runs right and never jumps as well.
int StickBits(int x, int y)
{
    const long long ax = std::abs(static_cast<long long>(x)), ay = std::abs(static_cast<long long>(y));
    constexpr long long deadZone = StickDeadZone;
    if (ax * ax + ay * ay <= deadZone * deadZone)
        return 0;
    int bits = 0;
    // 4142 / 10000 = tan 22.5 degrees: a direction counts within 67.5 degrees of it.
    if (ax * 10000 > ay * 4142)
        bits |= x < 0 ? PadLeft : PadRight;
    if (ay * 10000 > ax * 4142)
        bits |= y < 0 ? PadUp : PadDown;
    return bits;
}

void InputMap::SetKey(Key key, bool down)
{
    const int i = Index(key);
    if (i < 0 || i >= Index(Key::Count))
        return;
    if (down && !keys[i]) {
        tappedKeyBits |= KeyBits[i];
        keysTapped[i] = true;
    }
    keys[i] = down;
}

void InputMap::SetPadControl(PadControl control, bool down)
{
    const int i = Index(control);
    if (!padConnected || i < 0 || i >= Index(PadControl::Count))
        return;
    if (down && !controls[i])
        tappedPadBits |= PadBits[i];
    controls[i] = down;
}

void InputMap::SetStick(int x, int y)
{
    if (!padConnected)
        return;
    stickX = x;
    stickY = y;
}

void InputMap::SetPadConnected(bool connected)
{
    if (connected == padConnected)
        return;
    padConnected = connected;
    controls.fill(false);
    tappedPadBits = 0;
    stickX = stickY = 0;
}

void InputMap::ReleaseAllKeys()
{
    keys.fill(false);
    keysTapped.fill(false);
    tappedKeyBits = 0;
    tappedPadBits = 0;
}

int InputMap::Read(int which)
{
    int bits = 0;
    if (which & PadKeyboard) {
        bits |= tappedKeyBits;
        tappedKeyBits = 0;
        for (int i = 0; i < Index(Key::Count); ++i)
            if (keys[i])
                bits |= KeyBits[i];
    }
    if ((which & PadFirstPad) && padConnected) {
        bits |= tappedPadBits;
        tappedPadBits = 0;
        for (int i = 0; i < Index(PadControl::Count); ++i)
            if (controls[i])
                bits |= PadBits[i];
        bits |= StickBits(stickX, stickY);
    }
    return bits;
}

bool InputMap::IsKeyDown(int key)
{
    for (const DirectKey& d : DirectKeys) {
        if (d.code != key)
            continue;
        const int i = Index(d.key);
        const bool down = keys[i] || keysTapped[i];
        keysTapped[i] = false;
        return down;
    }
    return false;
}

} // namespace Platform
