// The browser backend: the game drawn on a canvas, heard through Web Audio, played with the keyboard
// and the Gamepad API. Each platform operation is handed to the part that does that job: WebWindow
// (the canvas, the frame presented), WebPictures, WebText, WebInput, WebSound and WebMusic. Each part
// keeps the game's handles and decodes its files with our own readers; its JavaScript half beside it
// (web_window.js, ...) does the browser's part. Here: the order of start and end, the clock and chance.
#pragma once

#include <cstdint>
#include <random>

#include "backends/web/web_input.h"
#include "backends/web/web_music.h"
#include "backends/web/web_pictures.h"
#include "backends/web/web_sound.h"
#include "backends/web/web_text.h"
#include "backends/web/web_window.h"
#include "platform/platform.h"

namespace Platform {

class WebBackend : public Backend {
public:
    WebBackend();

    void SetWindowTitle(const char* utf8) override;
    void ChangeWindowMode(int windowed) override;
    void SetHardwareRendering(int) override {}
    void SetVSyncWait(int) override {}
    void SetScreenMode(int width, int height, int bits, int refreshHz) override;
    void EnablePlatformLog(int) override {}
    void MoveWindowTo(int, int) override {}
    void SelectGraphicsDevice(int) override {}
    int InitPlatform() override;
    void EndPlatform() override;
    void SetDrawTargetBackBuffer() override {}
    void SetTransparentColor(int r, int g, int b) override;
    void SetMidiPlaybackMode(int) override {}

    std::uint32_t GetTimeMs() override;
    // A page cannot block: the animation frame paces the loop instead.
    void SleepOneMs() override {}
    void SleepMs(int) override {}
    void ClearScreen() override;
    void PresentFrame() override;
    int PumpMessages() override { return 0; }
    int IsKeyDown(int key) override;
    int ReadPadInput(int which) override;
    int GetRandom(int max) override;
    // The random numbers from here on are those of this seed (a game of its own, or a replay).
    void SeedRandom(std::uint32_t seed) { random.seed(seed); }
    void ShowErrorBox(const char* text, const char* caption) override;

    void SetBrightness(int r, int g, int b) override;
    void SetBlendMode(int mode, int parameter) override;
    void DrawImage(int x, int y, int image, int transparent) override;
    void DrawImageStretched(int x1, int y1, int x2, int y2, int image, int transparent) override;
    void DrawImageRotated(int x, int y, double scale, double angle, int image, int transparent, int mirror) override;
    void DrawImageRotatedAt(int x, int y, int cx, int cy, double scale, double angle, int image, int transparent,
                            int mirror) override;
    void DrawRect(int x1, int y1, int x2, int y2, Color colour, int filled) override;
    void DrawText(int x, int y, Color colour, const char* text) override;

    int LoadImageDivided(const char* path, int cellCount, int across, int down, int cellWidth, int cellHeight,
                         int* handles, int systemMemory) override;
    int CreateImageDividedFromMemory(const void* bytes, int size, int cellCount, int across, int down, int cellWidth,
                                     int cellHeight, int* handles, int drawable, int mirrored, int alphaImage,
                                     int alphaSize) override;

    int LoadSound(const char* path, int buffers, int shareHandle) override;
    void SetSoundVolume(int volume, int handle) override;
    void StartSound(int handle, int playType, int fromStart) override;
    void StopSound(int handle) override;
    int LoadMusicMem(const char* path) override;
    void StartMusic(int handle, int playType) override;
    void HaltMusic(int handle) override;
    void SetMusicVolume(int volume) override;

private:
    bool LoadGlyphs();

    std::mt19937 random;
    bool started = false;
    WebWindow window;
    WebPictures pictures;
    WebText text;
    WebInput input;
    WebSound sound;
    WebMusic music;
};

} // namespace Platform
