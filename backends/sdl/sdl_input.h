// Keyboard and the first game controller of the SDL backend, read as the game's one bit field.
#pragma once

#include <array>

#include <SDL.h>

namespace Platform {

class SdlInput {
public:
    // Starts the controller subsystem (a missing one only means no pads) and opens the first pad.
    void Open();
    void Close();

    // Key and controller events from the backend's message pump.
    void HandleEvent(const SDL_Event& event);
    // Focus went away: SDL stops reporting the keys, so none stays stuck down.
    void ReleaseAllKeys();

    // Bits 0..3 Down, Left, Right, Up; bits 4..11 buttons 1..8. `which`: 4096 keyboard, 1 first pad.
    // A key or pad button that went down and up again since the last read still counts as down
    // (DIFFERENCES.md D11)
    // for this read, so a quick tap between two frames is never lost.
    int Read(int which);
    // `key` in DirectInput scan-code numbering (1 = Escape).
    bool IsKeyDown(int key) const;

private:
    void OpenFirstPad();

    std::array<bool, SDL_NUM_SCANCODES> keys{};
    int tappedKeyBits = 0; // bits whose key went down since the last read
    int tappedPadBits = 0; // bits whose pad button went down since the last read
    bool controllersStarted = false;
    SDL_GameController* pad = nullptr;
    SDL_JoystickID padId = -1;
};

} // namespace Platform
