#include "backends/web/web_input.h"

#include <cmath>

#include "platform/platform.h"

// Defined by web_input.js (an emscripten JS library: a missing one fails the link).
extern "C" {
void mimi_input_start();
void mimi_input_end();
void mimi_bind_key(const char* code, int id, int steals);
int mimi_take_keys(int* events, int room);
int mimi_read_pad(int* pressed, int count, double* axes);
}

namespace Platform {

namespace {

// Physical key positions (KeyboardEvent.code), as on the desktop. The page keeps its own use of the
// keys that do not steer (Escape, Return, Space: a focused button of the page still takes them).
struct KeyId {
    const char* code;
    Key key;
    bool steals; // the game takes the key from the page (no scrolling with the arrows)
};
// clang-format off
constexpr KeyId KeyIds[] = {
    {"ArrowDown", Key::Down, true},   {"ArrowLeft", Key::Left, true},     {"ArrowRight", Key::Right, true},
    {"ArrowUp", Key::Up, true},       {"Numpad2", Key::Numpad2, true},    {"Numpad4", Key::Numpad4, true},
    {"Numpad6", Key::Numpad6, true},  {"Numpad8", Key::Numpad8, true},    {"KeyZ", Key::Z, true},
    {"KeyX", Key::X, true},           {"KeyC", Key::C, true},             {"KeyA", Key::A, true},
    {"KeyS", Key::S, true},           {"KeyD", Key::D, true},             {"KeyQ", Key::Q, true},
    {"KeyW", Key::W, true},           {"Escape", Key::Escape, false},     {"Enter", Key::Return, false},
    {"Space", Key::Space, false},
};

// Buttons of the browser's standard pad layout, by their index in Gamepad.buttons.
struct PadControlId {
    int button;
    PadControl control;
};
constexpr PadControlId PadControlIds[] = {
    {13, PadControl::DpadDown},     {14, PadControl::DpadLeft},      {15, PadControl::DpadRight},
    {12, PadControl::DpadUp},       {0, PadControl::FaceBottom},     {1, PadControl::FaceRight},
    {2, PadControl::FaceLeft},      {3, PadControl::FaceTop},        {4, PadControl::LeftShoulder},
    {5, PadControl::RightShoulder}, {8, PadControl::Back},           {9, PadControl::Start},
};
// clang-format on
constexpr int StandardPadButtons = 17;

// The runtime's key events: the key's id times two, plus one when it went down; ReleaseAll when the
// page lost the focus.
constexpr int ReleaseAll = -1;

// A Gamepad API axis (-1 .. 1) in the mapping's stick travel.
int StickAxis(double axis)
{
    if (!std::isfinite(axis))
        return 0;
    const double travel = axis < -1.0 ? -1.0 : axis > 1.0 ? 1.0 : axis;
    return static_cast<int>(travel * StickTravel + (travel < 0 ? -0.5 : 0.5));
}

} // namespace

void WebInput::Start()
{
    mimi_input_start();
    map = InputMap{};
    for (const KeyId& k : KeyIds)
        mimi_bind_key(k.code, static_cast<int>(k.key), k.steals ? 1 : 0);
}

void WebInput::End() { mimi_input_end(); }

void WebInput::TakeKeyEvents()
{
    int events[32];
    int count = 0;
    do {
        count = mimi_take_keys(events, 32);
        for (int i = 0; i < count; ++i) {
            if (events[i] == ReleaseAll)
                map.ReleaseAllKeys();
            else if (events[i] >= 0 && events[i] / 2 < static_cast<int>(Key::Count))
                map.SetKey(static_cast<Key>(events[i] / 2), events[i] % 2 != 0);
        }
    } while (count == 32);
}

int WebInput::Read(int which)
{
    TakeKeyEvents();
    if (which & PadFirstPad) {
        int pressed[StandardPadButtons];
        double axes[2];
        const bool connected = mimi_read_pad(pressed, StandardPadButtons, axes) != 0;
        map.SetPadConnected(connected);
        if (connected) {
            for (const PadControlId& p : PadControlIds)
                map.SetPadControl(p.control, pressed[p.button] != 0);
            map.SetStick(StickAxis(axes[0]), StickAxis(axes[1]));
        }
    }
    return map.Read(which);
}

bool WebInput::IsKeyDown(int key)
{
    TakeKeyEvents();
    return map.IsKeyDown(key);
}

} // namespace Platform
