// The real backend: the platform operations on SDL2, each handed to the part that does that job:
// SdlWindow (window, canvas and events), SdlImages (pictures and drawing), SdlText, SdlInput and
// SdlAudio (effects and music). Here: the order of start and end, the log, the clock and chance.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <SDL.h>

#include "platform/platform.h"
#include "backends/sdl/sdl_audio.h"
#include "backends/sdl/sdl_images.h"
#include "backends/sdl/sdl_input.h"
#include "backends/sdl/sdl_text.h"
#include "backends/sdl/sdl_window.h"

namespace Platform {

class SdlBackend : public Backend {
public:
    SdlBackend();
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    // For pixel tests: draw with the software renderer straight into `target` (no window, no sound,
    // no controllers). The caller keeps the surface; EndPlatform releases everything else.
    int InitForSurface(SDL_Surface* target);
    // The game's window, once InitPlatform has opened it.
    SDL_Window* Window() const { return window.Window(); }
    // How many strings the text cache has rasterised so far.
    int TextRasterCount() const { return text.RasterCount(); }
    // GetRandom's numbers from here on follow this seed (the game's own, which a recording keeps).
    void SeedRandom(std::uint32_t seed) { random.seed(seed); }
    // Lines written at the top of mimi.log when it is opened: what the program knows that the backend
    // does not (its version, its settings).
    void SetLogHeader(std::function<std::vector<std::string>()> header) { logHeader = std::move(header); }
    // Where mimi.log went ("" while there is none).
    const std::string& LogPath() const { return logPath; }

    void SetWindowTitle(const char* utf8) override;
    void ChangeWindowMode(int windowed) override;
    void SetHardwareRendering(int flag) override;
    void SetVSyncWait(int flag) override;
    void SetScreenMode(int width, int height, int bits, int refreshHz) override;
    void EnablePlatformLog(int flag) override;
    void MoveWindowTo(int x, int y) override;
    void SelectGraphicsDevice(int index) override;

    int InitPlatform() override;
    void EndPlatform() override;
    void SetDrawTargetBackBuffer() override;
    void SetTransparentColor(int r, int g, int b) override;
    void SetMidiPlaybackMode(int mode) override;

    std::uint32_t GetTimeMs() override;
    void SleepOneMs() override;
    void SleepMs(int ms) override;
    void ClearScreen() override;
    void PresentFrame() override;
    int PumpMessages() override;
    int IsKeyDown(int key) override;
    int ReadPadInput(int which) override;
    int GetRandom(int max) override;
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
    void ReleaseAll();
    void OpenLogFile();

    bool logEnabled = false;
    std::FILE* logFile = nullptr;
    std::string logPath;
    std::function<std::vector<std::string>()> logHeader;
    bool sdlStarted = false;
    bool audioOpen = false;

    // Released in this order (the reverse of declaration): sound, input, text and pictures before the
    // renderer they were made for.
    SdlWindow window;
    SdlImages images;
    SdlText text;
    SdlInput input;
    SdlAudio audio;
    std::mt19937 random;
};

} // namespace Platform
