// The browser backend's window: the page's canvas at the game's size, its title, the frame presented,
// the error box. web_window.js is its JavaScript half.
#pragma once

namespace Platform {

class WebWindow {
public:
    void SetTitle(const char* utf8);
    void SetWindowed(bool on) { windowed = on; }
    // Sizes the game asks for outside 1 .. MaxImageSide are left out.
    void SetSize(int width, int height);

    // Sizes the canvas and makes the back buffer; false when the page has no canvas.
    bool Start();
    // Tells the page the game has started, at its size and window mode.
    void Shown();

    void Clear();
    void Present();
    // Says on the page what went wrong: the game does not go on.
    void ShowError(const char* text, const char* caption);

private:
    int width = 800;
    int height = 600;
    bool windowed = true;
};

} // namespace Platform
