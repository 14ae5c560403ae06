// Raw input to the game's pad bits, the one mapping every backend with a keyboard or a pad feeds.
// A backend only says what happened, in its own words turned into the neutral ones below: a key went
// down or up, a pad control is held or not, where the left stick stands. Which key is which bit, the
// stick's dead zone and directions, and a quick tap between two reads are decided here, once.
#pragma once

#include <array>
#include <cstdint>

namespace Platform {

// The keys the game reads, by their position on a US layout, whatever a backend calls them.
enum class Key : std::uint8_t {
    Down,
    Left,
    Right,
    Up,
    Numpad2,
    Numpad4,
    Numpad6,
    Numpad8,
    Z,
    X,
    C,
    A,
    S,
    D,
    Q,
    W,
    Escape,
    Return,
    Space,
    Count
};

// The pad's controls, in the layout SDL's game controllers and the browser's standard pad share:
// the d-pad, the four face buttons (bottom, right, left, top), the shoulders, Back and Start.
enum class PadControl : std::uint8_t {
    DpadDown,
    DpadLeft,
    DpadRight,
    DpadUp,
    FaceBottom,
    FaceRight,
    FaceLeft,
    FaceTop,
    LeftShoulder,
    RightShoulder,
    Back,
    Start,
    Count
};

// A stick axis runs from -StickTravel (left, up) to StickTravel (right, down); -StickTravel - 1
// happens too.
constexpr int StickTravel = 32767;
// Stick travel that still counts as centred, in any direction.
constexpr int StickDeadZone = 8000;

// The left stick as a second d-pad (DIFFERENCES.md D17): the pad bits of a stick at (x, y).
int StickBits(int x, int y);

class InputMap {
public:
    // A key went down or up. A key that went down counts as down for the next read of the pad bits
    // and the next IsKeyDown, even if it is up again by then (DIFFERENCES.md D11).
    void SetKey(Key key, bool down);
    // Whether a pad control is held: from the pad's events or polled before a read, or both. One
    // that went down counts for the next read as a key does.
    void SetPadControl(PadControl control, bool down);
    // Where the left stick stands, each axis in -StickTravel - 1 .. StickTravel.
    void SetStick(int x, int y);
    // A pad came or went. One that goes lets go of everything it held, a press not yet read too.
    void SetPadConnected(bool connected);
    // Focus went away: the backend hears no more releases, so no key stays stuck down.
    void ReleaseAllKeys();

    // The game's pad bits (platform.h) for `which` (PadKeyboard, PadFirstPad or both).
    int Read(int which);
    // `key` in DirectInput scan-code numbering (1 = Escape): whether it is down or went down since
    // the last ask, so a quick tap of Escape between two frames still ends the game.
    bool IsKeyDown(int key);

private:
    std::array<bool, static_cast<int>(Key::Count)> keys{};
    std::array<bool, static_cast<int>(Key::Count)> keysTapped{};
    std::array<bool, static_cast<int>(PadControl::Count)> controls{};
    int tappedKeyBits = 0; // bits whose key went down since the last read
    int tappedPadBits = 0; // bits whose pad control went down since the last read
    int stickX = 0, stickY = 0;
    bool padConnected = false;
};

} // namespace Platform
