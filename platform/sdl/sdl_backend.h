// The real backend: an SDL2 window and renderer, image sheets as textures, text through SDL2_ttf,
// keyboard and the first game controller, sound through SdlAudio.
#pragma once

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <SDL.h>

#include "platform/platform.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_text.h"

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
    SDL_Window* Window() const { return window; }
    // How many strings the text cache has rasterised so far.
    int TextRasterCount() const { return text.RasterCount(); }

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
    int CreateImageDividedFromMemory(const void* bytes, int size, int cellCount, int across, int down,
                                     int cellWidth, int cellHeight, int* handles, int drawable, int mirrored,
                                     int alphaImage, int alphaSize) override;

    int LoadSound(const char* path, int buffers, int shareHandle) override;
    void SetSoundVolume(int volume, int handle) override;
    void StartSound(int handle, int playType, int fromStart) override;
    void StopSound(int handle) override;
    int LoadMusicMem(const char* path) override;
    void StartMusic(int handle, int playType) override;
    void HaltMusic(int handle) override;
    void SetMusicVolume(int volume) override;

private:
    // One loaded picture. `keyed` has the transparent colour cut out (alpha 0); `opaque` draws every
    // pixel. When the sheet holds no pixel of the key colour both point to the same texture.
    struct Sheet {
        SDL_Texture* opaque = nullptr;
        SDL_Texture* keyed = nullptr;
        bool keyedHasAlpha = false; // any pixel of `keyed` less than opaque: it must be blended
    };
    struct Cell {
        int sheet;
        int x, y, w, h;
    };

    bool VideoDriverAllowed() const;
    int CreateWindowAndRenderer();
    void ApplyFullScreen();
    void ShowCanvas();
    void HandleEvent(const SDL_Event& event);
    void ReleaseAll();

    int LoadSheet(const void* bytes, std::size_t size, const char* what, int cellCount, int across, int down, int cellWidth,
                  int cellHeight, int* handles);
    const Cell* FindCell(int image) const;
    SDL_Texture* PrepareTexture(const Cell& cell, int transparent);
    void DrawCell(const Cell& cell, int transparent, double x, double y, double w, double h, double angleRad,
                  double pivotX, double pivotY, int mirror);

    // Settings given before InitPlatform.
    std::string title = "Mimi";
    bool windowed = true;
    bool hardware = true;
    bool vsync = true;
    int screenWidth = 800;
    int screenHeight = 600;
    bool logEnabled = false;
    bool positionGiven = false;
    int positionX = 0;
    int positionY = 0;
    int displayIndex = 0;

    // Running state.
    bool sdlStarted = false;
    bool surfaceMode = false;
    bool audioOpen = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    // The game draws into this screen-sized texture; PresentFrame scales it into the window.
    SDL_Texture* canvas = nullptr;
    bool canvasNearest = true;
    bool focused = true;
    bool minimised = false;
    bool quitRequested = false;
    std::FILE* logFile = nullptr;

    // Drawing state, global across frames.
    std::uint8_t brightR = 255, brightG = 255, brightB = 255;
    int blendMode = BlendNone;
    std::uint8_t blendParam = 255;
    std::uint8_t keyR = 255, keyG = 0, keyB = 255;

    std::vector<Sheet> sheets;
    std::vector<Cell> cells;

    SdlText text;
    SdlInput input;
    SdlAudio audio;
    std::mt19937 random;
};

} // namespace Platform
