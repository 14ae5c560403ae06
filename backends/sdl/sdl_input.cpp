#include "backends/sdl/sdl_input.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_read.h"
#include "platform/platform.h"

namespace Platform {

namespace {

// Stick travel that still counts as centred (of 32767), in any direction.
constexpr long long StickDeadZone = 8000;

struct KeyBit {
    SDL_Scancode key;
    int bit;
};
// Physical key positions, as the game's key names mean them on a US layout.
// clang-format off
constexpr KeyBit keyBits[] = {
    {SDL_SCANCODE_DOWN, PadDown},  {SDL_SCANCODE_KP_2, PadDown},  {SDL_SCANCODE_LEFT, PadLeft},
    {SDL_SCANCODE_KP_4, PadLeft},  {SDL_SCANCODE_RIGHT, PadRight}, {SDL_SCANCODE_KP_6, PadRight},
    {SDL_SCANCODE_UP, PadUp},      {SDL_SCANCODE_KP_8, PadUp},     {SDL_SCANCODE_Z, PadButton(1)},
    {SDL_SCANCODE_X, PadButton(2)}, {SDL_SCANCODE_C, PadButton(3)}, {SDL_SCANCODE_A, PadButton(4)},
    {SDL_SCANCODE_S, PadButton(5)}, {SDL_SCANCODE_D, PadButton(6)}, {SDL_SCANCODE_Q, PadButton(7)},
    {SDL_SCANCODE_W, PadButton(8)},
};
// clang-format on

struct PadBit {
    SDL_GameControllerButton button;
    int bit;
};
constexpr PadBit padBits[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadDown},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadLeft},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadRight},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, PadUp},
    {SDL_CONTROLLER_BUTTON_A, PadButton(1)},
    {SDL_CONTROLLER_BUTTON_B, PadButton(2)},
    {SDL_CONTROLLER_BUTTON_X, PadButton(3)},
    {SDL_CONTROLLER_BUTTON_Y, PadButton(4)},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadButton(5)},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PadButton(6)},
    {SDL_CONTROLLER_BUTTON_BACK, PadButton(7)},
    {SDL_CONTROLLER_BUTTON_START, PadButton(8)},
};

// The few DirectInput scan codes anyone asks IsKeyDown about.
struct DirectKey {
    int code;
    SDL_Scancode key;
};
// clang-format off
constexpr DirectKey directKeys[] = {
    {0x01, SDL_SCANCODE_ESCAPE}, {0x10, SDL_SCANCODE_Q},      {0x11, SDL_SCANCODE_W},     {0x1C, SDL_SCANCODE_RETURN},
    {0x1E, SDL_SCANCODE_A},      {0x1F, SDL_SCANCODE_S},      {0x20, SDL_SCANCODE_D},     {0x2C, SDL_SCANCODE_Z},
    {0x2D, SDL_SCANCODE_X},      {0x2E, SDL_SCANCODE_C},      {0x39, SDL_SCANCODE_SPACE}, {0xC8, SDL_SCANCODE_UP},
    {0xCB, SDL_SCANCODE_LEFT},   {0xCD, SDL_SCANCODE_RIGHT},  {0xD0, SDL_SCANCODE_DOWN},
};
// clang-format on

// The left stick as a second d-pad: nothing inside a circle round the centre (a resting or drifting
// stick), past it eight directions of 45 degrees, so a stick pushed a little off straight right only
// runs right and never jumps as well (DIFFERENCES.md D17).
int StickBits(int x, int y)
{
    const long long ax = std::abs(x), ay = std::abs(y);
    if (ax * ax + ay * ay <= StickDeadZone * StickDeadZone)
        return 0;
    int bits = 0;
    // 4142 / 10000 = tan 22.5 degrees: a direction counts within 67.5 degrees of it.
    if (ax * 10000 > ay * 4142)
        bits |= x < 0 ? PadLeft : PadRight;
    if (ay * 10000 > ax * 4142)
        bits |= y < 0 ? PadUp : PadDown;
    return bits;
}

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
    keys.fill(false);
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
    keys.fill(false);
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
        if (event.key.keysym.scancode >= 0 && event.key.keysym.scancode < SDL_NUM_SCANCODES)
            keys[event.key.keysym.scancode] = event.type == SDL_KEYDOWN;
        if (event.type == SDL_KEYDOWN && !event.key.repeat) {
            for (const KeyBit& k : keyBits)
                if (k.key == event.key.keysym.scancode)
                    tappedKeyBits |= k.bit;
        }
        break;
    case SDL_CONTROLLERBUTTONDOWN:
        if (pad && event.cbutton.which == padId) {
            for (const PadBit& p : padBits)
                if (p.button == event.cbutton.button)
                    tappedPadBits |= p.bit;
        }
        break;
    case SDL_CONTROLLERDEVICEADDED: OpenFirstPad(); break;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (pad && event.cdevice.which == padId) {
            // Whatever it held is let go at once, a tap not yet read included.
            SDL_GameControllerClose(pad);
            pad = nullptr;
            padId = -1;
            tappedPadBits = 0;
            SDL_LogVerbose(SDL_LOG_CATEGORY_CUSTOM, "Game controller removed");
            OpenFirstPad();
        }
        break;
    default: break;
    }
}

void SdlInput::ReleaseAllKeys()
{
    keys.fill(false);
    tappedKeyBits = 0;
    tappedPadBits = 0;
}

int SdlInput::Read(int which)
{
    int bits = 0;
    if (which & PadKeyboard) {
        bits |= tappedKeyBits;
        tappedKeyBits = 0;
        for (const KeyBit& k : keyBits)
            if (keys[k.key])
                bits |= k.bit;
    }
    if ((which & PadFirstPad) && pad) {
        bits |= tappedPadBits;
        tappedPadBits = 0;
        for (const PadBit& p : padBits)
            if (SDL_GameControllerGetButton(pad, p.button))
                bits |= p.bit;
        bits |= StickBits(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX),
                          SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
    }
    return bits;
}

bool SdlInput::IsKeyDown(int key) const
{
    for (const DirectKey& d : directKeys)
        if (d.code == key)
            return keys[d.key];
    return false;
}

} // namespace Platform
