/*
 * Turns SDL keyboard and game controller events into the game's pad bits. HandleEvent keeps a
 * table of held keys and latches each fresh press; Read merges those latches with what is held now
 * and empties them, so a press and release between two reads still shows once. Open starts the
 * controller subsystem and takes the first pad that opens, and Close undoes both. At most one pad
 * is open at a time, and pad and padId are set and cleared together.
 */
#include "platform/sdl/sdl_input.h"

#include <cstdlib>

#include "platform/platform.h"

namespace Platform {

namespace {

// Stick travel that still counts as centred (of 32767).
constexpr int StickDeadZone = 8000;

// Several keys may give the same bit (Down and keypad 2 both give PadDown), so a bit counts as
// held while either key is down.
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

} // namespace

void SdlInput::Open()
{
    keys.fill(false);
    // Failure here costs only the pad: controllersStarted stays false, OpenFirstPad then returns
    // at once, and the keyboard still works.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "No game controller support: %s", SDL_GetError());
        return;
    }
    controllersStarted = true;
    // A user's own mapping file, before any pad is opened.
    if (const char* file = std::getenv("SDL_GAMECONTROLLERCONFIG_FILE"); file && *file) {
        int added = SDL_GameControllerAddMappingsFromFile(file);
        if (added < 0)
            SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "Cannot read controller mappings %s: %s", file, SDL_GetError());
        else
            SDL_LogVerbose(SDL_LOG_CATEGORY_CUSTOM, "%d controller mappings from %s", added, file);
    }
    OpenFirstPad();
}

void SdlInput::Close()
{
    // The pad must be closed before its subsystem is shut down.
    if (pad)
        SDL_GameControllerClose(pad);
    pad = nullptr;
    padId = -1;
    // SDL counts starts and stops of a subsystem, so it is stopped only if Open's own start
    // succeeded.
    if (controllersStarted)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    controllersStarted = false;
    keys.fill(false);
}

void SdlInput::OpenFirstPad()
{
    // Makes a repeated call harmless: an added-device event leaves a pad already in use alone.
    if (pad || !controllersStarted)
        return;
    int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        if (!SDL_IsGameController(i))
            continue;
        pad = SDL_GameControllerOpen(i);
        // A controller that will not open is passed over and the next one tried.
        if (!pad)
            continue;
        // Later events name an open pad by its instance id; the index i is only a place in the
        // current device list and can shift.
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
        // Auto-repeat must not latch again, or a key held and then released could be reported once
        // more after its release.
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
    // Here SDL gives a device index, not an instance id; it is not needed, since OpenFirstPad
    // searches the whole list.
    case SDL_CONTROLLERDEVICEADDED: OpenFirstPad(); break;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (pad && event.cdevice.which == padId) {
            SDL_GameControllerClose(pad);
            pad = nullptr;
            padId = -1;
            SDL_LogVerbose(SDL_LOG_CATEGORY_CUSTOM, "Game controller removed");
            // Another controller that is still connected takes over at once.
            OpenFirstPad();
        }
        break;
    default: break;
    }
}

// Pad buttons that are physically held still show in the next Read, because they are polled from
// SDL and not kept here.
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
        // If Z goes down and up between two reads, keys already says released, but this read still
        // returns PadButton(1) and the next one does not.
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
        int sx = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
        int sy = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY);
        // SDL's vertical axis grows downwards, so positive is down. A value of exactly 8000 is
        // still centred, and a diagonal sets two bits.
        if (sy > StickDeadZone)
            bits |= PadDown;
        if (sx < -StickDeadZone)
            bits |= PadLeft;
        if (sx > StickDeadZone)
            bits |= PadRight;
        if (sy < -StickDeadZone)
            bits |= PadUp;
    }
    return bits;
}

// Answers from the held state alone, without the latches, and gives false for a code that is not
// in directKeys.
bool SdlInput::IsKeyDown(int key) const
{
    for (const DirectKey& d : directKeys)
        if (d.code == key)
            return keys[d.key];
    return false;
}

} // namespace Platform
