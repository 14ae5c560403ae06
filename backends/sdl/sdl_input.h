// Keyboard and the first game controller of the SDL backend, told to the shared input mapping
// (platform/input_map.h) that turns them into the game's one bit field.
#pragma once

#include <SDL.h>

#include "platform/input_map.h"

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

    // The pad bits (InputMap::Read), with the pad's buttons and left stick as they are now.
    int Read(int which);
    // `key` in DirectInput scan-code numbering (1 = Escape): InputMap::IsKeyDown.
    bool IsKeyDown(int key);

private:
    void OpenFirstPad();

    InputMap map;
    bool controllersStarted = false;
    SDL_GameController* pad = nullptr;
    SDL_JoystickID padId = -1;
};

} // namespace Platform
