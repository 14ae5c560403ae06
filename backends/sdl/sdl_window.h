// The SDL backend's window, renderer and canvas, and its events: the game draws into a screen-sized
// canvas that each presented frame scales into the window; window events pause the game in the
// background and toggle full screen, the rest go to the input.
#pragma once

#include <string>

#include <SDL.h>

#include "backends/sdl/sdl_holders.h"

namespace Platform {

class SdlInput;

class SdlWindow {
public:
    // Given before Open; the title, full screen, vsync and position also apply to an open window.
    struct Settings {
        std::string title = "Mimi";
        bool windowed = true;
        bool hardware = true;
        bool vsync = true;
        int width = 800;
        int height = 600;
        bool positionGiven = false;
        int x = 0;
        int y = 0;
        int display = 0;
    };

    SdlWindow() = default;
    ~SdlWindow() { Close(); }
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Opens the window, its renderer and the canvas on the video driver SDL started. -1 when there is
    // no display to show it on (an invisible driver that SDL_VIDEODRIVER did not ask for) or SDL fails.
    int Open();
    // For pixel tests: the software renderer straight into `target`, no window, no canvas.
    int OpenOnSurface(SDL_Surface* target);
    void Close();

    const Settings& Current() const { return settings; }
    void SetTitle(const char* utf8);
    void SetWindowed(bool windowed);
    void SetVSync(bool vsync);
    void MoveTo(int x, int y);
    void SetHardware(bool hardware) { settings.hardware = hardware; }
    void SetSize(int width, int height);
    void SelectDisplay(int index) { settings.display = index; }

    SDL_Window* Window() const { return window.get(); }
    SDL_Renderer* Renderer() const { return renderer.get(); }

    // Drawing goes to the canvas (when there is one) until Present.
    void TargetCanvas();
    void Clear();
    void Present();

    // Handles every pending event; window events here, keys and controllers to `input`.
    void PollEvents(SdlInput& input);
    // Focus lost or minimised: the game stands still until WaitWhileInBackground returns.
    bool InBackground() const;
    // Blocks on events until the window is back in front or closed.
    void WaitWhileInBackground(SdlInput& input);
    bool QuitRequested() const { return quitRequested; }

private:
    bool VideoDriverAllowed() const;
    RendererPtr AcceleratedRenderer();
    void HandleEvent(const SDL_Event& event, SdlInput& input);
    void ApplyFullScreen();
    void CoverScreen();
    void Uncover();
    void ShowCanvas();

    Settings settings;
    bool surfaceMode = false;
    WindowPtr window;
    RendererPtr renderer;
    TexturePtr canvas;
    bool canvasNearest = true;
    bool ownFullScreen = false; // full screen made by the game (no window manager does it)
    SDL_Rect windowedPlace{};   // where the window was before the game made it full screen
    bool focused = true;
    bool minimised = false;
    bool quitRequested = false;
};

} // namespace Platform
