// Whether full screen can be left to the window system. On X11 a window becomes full screen by asking
// the window manager (_NET_WM_STATE_FULLSCREEN); with none running (a kiosk, a bare X session) the
// request goes nowhere, yet SDL believes the window covers the screen and draws a picture of the
// screen's size into the small window: its corner, magnified. There the game makes full screen itself:
// a borderless window over the whole screen.
#pragma once

#include <SDL.h>

namespace Platform {

// False on X11 when no window manager that does full screen is running; true everywhere else (Wayland,
// other drivers) and when it cannot be told.
bool WindowSystemDoesFullScreen(SDL_Window* window);

} // namespace Platform
