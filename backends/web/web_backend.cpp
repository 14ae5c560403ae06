/*
 * Answers the game's platform calls by handing nearly all of them to the window, picture, text,
 * input, sound and music parts. InitPlatform starts those parts in a fixed order and EndPlatform
 * closes them, with one flag telling whether the start ran to its end. Loading a picture, sound or
 * piece of music gives the game a handle or -1, and later calls pass that handle back to the part
 * that issued it. Only the random generator, the clock's range and the checks on incoming pointers
 * and sizes are dealt with here.
 */
#include "backends/web/web_backend.h"

#include <emscripten.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/file_read.h"
#include "platform/random_draw.h"

// Defined by web_page.js (an emscripten JS library: a missing one fails the link).
extern "C" double mimi_now();

namespace Platform {

// The page clock counts milliseconds with a fraction, so the factor keeps more of it in the seed:
// 12.345 ms gives 12345 rather than 12.
WebBackend::WebBackend() : random(static_cast<std::mt19937::result_type>(emscripten_get_now() * 1000.0)) {}

void WebBackend::SetWindowTitle(const char* utf8) { window.SetTitle(utf8); }
void WebBackend::ChangeWindowMode(int flag) { window.SetWindowed(flag != 0); }
void WebBackend::SetScreenMode(int width, int height, int, int) { window.SetSize(width, height); }

// A repeated call after a full start returns 0 and touches nothing. The window comes first, since
// its failure ends the start before any other part is opened, and LoadGlyphs needs it to show its
// error. The flag is set last, once the glyphs have loaded and the text part is open.
int WebBackend::InitPlatform()
{
    if (started)
        return 0;
    if (!window.Start())
        return -1;
    pictures.Start();
    sound.Open();
    music.Open();
    input.Start();
    window.Shown();
    // Every screen of the game tells the player something: without its texts it does not start.
    if (!LoadGlyphs())
        return -1;
    text.Open();
    started = true;
    return 0;
}

bool WebBackend::LoadGlyphs()
{
    std::string error;
    if (text.Load(error))
        return true;
    window.ShowError(("mimi: cannot load the glyph sheet web/glyphs.bmp with web/glyphs.txt (" + error +
                      "): the game cannot show its texts")
                         .c_str(),
                     "Init Error");
    return false;
}

// Closes the parts only after a start that ran to its end, so a second call does nothing. Music
// goes before sound, the reverse of the start.
void WebBackend::EndPlatform()
{
    if (started) {
        input.End();
        music.Close();
        sound.Close();
        text.Close();
        pictures.Close();
    }
    started = false;
}

void WebBackend::SetTransparentColor(int r, int g, int b) { pictures.SetTransparentColor(r, g, b); }

std::uint32_t WebBackend::GetTimeMs()
{
    // Going through 64 bits keeps a large clock value convertible, and the mask keeps the result
    // non-negative even if read as a signed int. It wraps to 0 after 2147483647 ms, about 24.8
    // days.
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(mimi_now()) & 0x7FFFFFFF);
}

void WebBackend::ClearScreen() { window.Clear(); }
void WebBackend::PresentFrame() { window.Present(); }

int WebBackend::IsKeyDown(int key) { return input.IsKeyDown(key) ? 1 : 0; }
int WebBackend::ReadPadInput(int which) { return input.Read(which); }

int WebBackend::GetRandom(int max) { return DrawRandom(random, max); }

void WebBackend::ShowErrorBox(const char* text, const char* caption)
{
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    window.ShowError(text ? text : "", caption ? caption : "");
}

// ---- Drawing -------------------------------------------------------------------------------------

void WebBackend::SetBrightness(int r, int g, int b) { pictures.SetBrightness(r, g, b); }
void WebBackend::SetBlendMode(int mode, int parameter) { pictures.SetBlendMode(mode, parameter); }

void WebBackend::DrawImage(int x, int y, int image, int transparent) { pictures.DrawImage(x, y, image, transparent); }

void WebBackend::DrawImageStretched(int x1, int y1, int x2, int y2, int image, int transparent)
{
    pictures.DrawImageStretched(x1, y1, x2, y2, image, transparent);
}

void WebBackend::DrawImageRotated(int x, int y, double scale, double angle, int image, int transparent, int mirror)
{
    pictures.DrawImageRotated(x, y, scale, angle, image, transparent, mirror);
}

void WebBackend::DrawImageRotatedAt(int x, int y, int cx, int cy, double scale, double angle, int image,
                                    int transparent, int mirror)
{
    pictures.DrawImageRotatedAt(x, y, cx, cy, scale, angle, image, transparent, mirror);
}

void WebBackend::DrawRect(int x1, int y1, int x2, int y2, Color colour, int filled)
{
    pictures.DrawRect(x1, y1, x2, y2, colour, filled);
}

void WebBackend::DrawText(int x, int y, Color colour, const char* utf8)
{
    // The text part is separate from the pictures, so the colour goes through pictures.Modulated
    // before it gets there.
    text.Draw(x, y, pictures.Modulated(colour), utf8);
}

// ---- Images --------------------------------------------------------------------------------------

int WebBackend::LoadImageDivided(const char* path, int cellCount, int across, int down, int cellWidth, int cellHeight,
                                 int* handles, int)
{
    // The file's bytes live only until this method returns, so pictures.Load must not keep a
    // pointer into them.
    std::vector<unsigned char> bytes;
    if (!path || !ReadWholeFile(path, MaxPictureFileBytes, bytes))
        return -1;
    return pictures.Load(bytes.data(), bytes.size(), cellCount, across, down, cellWidth, cellHeight, handles);
}

int WebBackend::CreateImageDividedFromMemory(const void* bytes, int size, int cellCount, int across, int down,
                                             int cellWidth, int cellHeight, int* handles, int, int, int, int)
{
    // The size is checked while still signed: cast to size_t, -1 would become a huge length.
    if (!bytes || size <= 0)
        return -1;
    return pictures.Load(static_cast<const unsigned char*>(bytes), static_cast<std::size_t>(size), cellCount, across,
                         down, cellWidth, cellHeight, handles);
}

// ---- Sound and music -----------------------------------------------------------------------------

int WebBackend::LoadSound(const char* path, int buffers, int) { return sound.Load(path, buffers); }
void WebBackend::SetSoundVolume(int volume, int handle) { sound.SetVolume(volume, handle); }
void WebBackend::StartSound(int handle, int playType, int fromStart) { sound.Start(handle, playType, fromStart); }
void WebBackend::StopSound(int handle) { sound.Stop(handle); }

int WebBackend::LoadMusicMem(const char* path) { return music.Load(path); }
void WebBackend::StartMusic(int handle, int playType) { music.Start(handle, playType); }
void WebBackend::HaltMusic(int handle) { music.Halt(handle); }
void WebBackend::SetMusicVolume(int volume) { music.SetVolume(volume); }

} // namespace Platform
