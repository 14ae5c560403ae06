#include "backends/sdl/sdl_input.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_read.h"
#include "platform/platform.h"

namespace Platform {

namespace {

struct KeyId {
    SDL_Scancode scancode;
    Key key;
};
// Physical key positions, as the game's key names mean them on a US layout.
// clang-format off
constexpr KeyId KeyIds[] = {
    {SDL_SCANCODE_DOWN, Key::Down},       {SDL_SCANCODE_LEFT, Key::Left},       {SDL_SCANCODE_RIGHT, Key::Right},
    {SDL_SCANCODE_UP, Key::Up},           {SDL_SCANCODE_KP_2, Key::Numpad2},    {SDL_SCANCODE_KP_4, Key::Numpad4},
    {SDL_SCANCODE_KP_6, Key::Numpad6},    {SDL_SCANCODE_KP_8, Key::Numpad8},    {SDL_SCANCODE_Z, Key::Z},
    {SDL_SCANCODE_X, Key::X},             {SDL_SCANCODE_C, Key::C},             {SDL_SCANCODE_A, Key::A},
    {SDL_SCANCODE_S, Key::S},             {SDL_SCANCODE_D, Key::D},             {SDL_SCANCODE_Q, Key::Q},
    {SDL_SCANCODE_W, Key::W},             {SDL_SCANCODE_ESCAPE, Key::Escape},   {SDL_SCANCODE_RETURN, Key::Return},
    {SDL_SCANCODE_SPACE, Key::Space},
};
// clang-format on

struct PadControlId {
    SDL_GameControllerButton button;
    PadControl control;
};
constexpr PadControlId PadControlIds[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadControl::DpadDown},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadControl::DpadLeft},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadControl::DpadRight},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, PadControl::DpadUp},
    {SDL_CONTROLLER_BUTTON_A, PadControl::FaceBottom},
    {SDL_CONTROLLER_BUTTON_B, PadControl::FaceRight},
    {SDL_CONTROLLER_BUTTON_X, PadControl::FaceLeft},
    {SDL_CONTROLLER_BUTTON_Y, PadControl::FaceTop},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadControl::LeftShoulder},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PadControl::RightShoulder},
    {SDL_CONTROLLER_BUTTON_BACK, PadControl::Back},
    {SDL_CONTROLLER_BUTTON_START, PadControl::Start},
};

// A line's "platform:NAME" field names another system: a shared mapping file is fine with those.
bool ForAnotherPlatform(std::string_view line)
{
    constexpr std::string_view field = "platform:";
    const std::size_t at = line.find(field);
    if (at == std::string_view::npos)
        return false;
    std::string_view name = line.substr(at + field.size());
    name = name.substr(0, name.find(','));
    // SDL's own reading of the file does not mind the case of the name either.
    return SDL_strcasecmp(std::string(name).c_str(), SDL_GetPlatform()) != 0;
}

// The user's mapping file for pads SDL does not know. SDL reads it too, but silently, and skips lines
// that name no platform; here every line for this system counts, and a file that cannot be read or
// has lines that are no mapping is reported once. Pads work on without what was not understood.
void AddUserMappings(const char* path)
{
    std::vector<unsigned char> bytes;
    if (!ReadWholeFile(path, MaxPadMappingFileBytes, bytes)) {
        SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "Cannot read the controller mappings in %s; ignored", path);
        return;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    int added = 0, bad = 0, firstBad = 0, number = 0;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string_view::npos || line[first] == '#')
            continue;
        line = line.substr(first, line.find_last_not_of(" \t\r") + 1 - first);
        if (ForAnotherPlatform(line))
            continue;
        if (SDL_GameControllerAddMapping(std::string(line).c_str()) < 0) {
            if (bad++ == 0)
                firstBad = number;
        } else {
            ++added;
        }
    }
    if (bad > 0)
        SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION,
                    "%s: %d line(s) are no controller mapping (the first is line %d); ignored", path, bad, firstBad);
    SDL_LogVerbose(SDL_LOG_CATEGORY_CUSTOM, "%d controller mappings from %s", added, path);
}

} // namespace

void SdlInput::Open()
{
    map = InputMap{};
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "No game controller support: %s", SDL_GetError());
        return;
    }
    controllersStarted = true;
    // A user's own mapping file, before any pad is opened.
    if (const char* file = SDL_GetHint(SDL_HINT_GAMECONTROLLERCONFIG_FILE); file && *file)
        AddUserMappings(file);
    OpenFirstPad();
}

void SdlInput::Close()
{
    if (pad)
        SDL_GameControllerClose(pad);
    pad = nullptr;
    padId = -1;
    if (controllersStarted)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    controllersStarted = false;
    map = InputMap{};
}

void SdlInput::OpenFirstPad()
{
    if (pad || !controllersStarted)
        return;
    int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        if (!SDL_IsGameController(i))
            continue;
        pad = SDL_GameControllerOpen(i);
        if (!pad)
            continue;
        padId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        map.SetPadConnected(true);
        const char* name = SDL_GameControllerName(pad);
        SDL_LogVerbose(SDL_LOG_CATEGORY_CUSTOM, "Game controller: %s", name ? name : "(unnamed)");
        return;
    }
}

void SdlInput::HandleEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        for (const KeyId& k : KeyIds)
            if (k.scancode == event.key.keysym.scancode)
                map.SetKey(k.key, event.type == SDL_KEYDOWN);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (pad && event.cbutton.which == padId) {
            for (const PadControlId& p : PadControlIds)
                if (p.button == event.cbutton.button)
                    map.SetPadControl(p.control, event.type == SDL_CONTROLLERBUTTONDOWN);
        }
        break;
    case SDL_CONTROLLERDEVICEADDED: OpenFirstPad(); break;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (pad && event.cdevice.which == padId) {
            // Whatever it held is let go at once, a tap not yet read included.
            SDL_GameControllerClose(pad);
            pad = nullptr;
            padId = -1;
            map.SetPadConnected(false);
            SDL_LogVerbose(SDL_LOG_CATEGORY_CUSTOM, "Game controller removed");
            OpenFirstPad();
        }
        break;
    default: break;
    }
}

void SdlInput::ReleaseAllKeys() { map.ReleaseAllKeys(); }

int SdlInput::Read(int which)
{
    if ((which & PadFirstPad) && pad) {
        // What the pad holds now, on top of the presses its events told of since the last read.
        for (const PadControlId& p : PadControlIds)
            map.SetPadControl(p.control, SDL_GameControllerGetButton(pad, p.button) != 0);
        map.SetStick(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX),
                     SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
    }
    return map.Read(which);
}

bool SdlInput::IsKeyDown(int key) { return map.IsKeyDown(key); }

} // namespace Platform
