/*
 * Holds the size and window mode the game asks for and passes them, with the title, the frame
 * calls and errors, to the page. The size takes effect through Start and Shown, so it should be
 * set before them.
 */
#include "backends/web/web_window.h"

#include "formats/image_header.h"

// Defined by web_window.js (an emscripten JS library: a missing one fails the link).
extern "C" {
void mimi_set_title(const char* utf8);
int mimi_screen_start(int width, int height);
void mimi_screen_shown(int width, int height, int fullScreen);
void mimi_clear();
void mimi_present();
void mimi_show_error(const char* text, const char* caption);
}

namespace Platform {

void WebWindow::SetTitle(const char* utf8) { mimi_set_title(utf8 ? utf8 : ""); }

void WebWindow::SetSize(int w, int h)
{
    // The pair is taken or refused as a whole: 640x0 keeps both old values.
    if (w > 0 && h > 0 && w <= MaxImageSide && h <= MaxImageSide) {
        width = w;
        height = h;
    }
}

bool WebWindow::Start() { return mimi_screen_start(width, height) == 0; }

void WebWindow::Shown() { mimi_screen_shown(width, height, windowed ? 0 : 1); }

void WebWindow::Clear() { mimi_clear(); }
void WebWindow::Present() { mimi_present(); }

void WebWindow::ShowError(const char* text, const char* caption) { mimi_show_error(text, caption); }

} // namespace Platform
