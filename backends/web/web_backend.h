// The browser backend: the game drawn on a canvas, heard through Web Audio, played with the keyboard
// and the Gamepad API. The C++ side keeps the game's handles and decodes every file with our own
// readers; backends/web/runtime.js does the browser's part.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "backends/web/web_input.h"
#include "formats/glyph_sheet.h"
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
    struct Cell {
        int sheet; // the runtime's sheet number
        int x, y, w, h;
    };
    const Cell* FindCell(int image) const;
    int LoadSheet(const unsigned char* bytes, std::size_t size, int cellCount, int across, int down, int cellWidth,
                  int cellHeight, int* handles);
    void DrawCell(const Cell& cell, int transparent, double x, double y, double w, double h, double angle,
                  double pivotX, double pivotY, int mirror);
    Color Modulated(Color colour) const;
    void LoadGlyphs();
    int TextPicture(const char* text, Color rgb, int& width, int& height);

    std::mt19937 random;
    std::uint32_t key = 0xFF00FF;
    WebInput input;
    int screenWidth = 800;
    int screenHeight = 600;
    bool windowed = true;
    bool started = false;
    int brightR = 255, brightG = 255, brightB = 255;
    int sounds = 0;
    int musics = 0;
    std::vector<Cell> cells; // image handle h is cells[h - 1]

    // Texts are composed from the glyph sheet as the desktop composes them from its font; the
    // pictures of the last few (text and colour) are kept, so a steady frame composes nothing.
    GlyphSheet glyphs;
    bool haveGlyphs = false;
    struct TextPictureSlot {
        std::string text;
        Color rgb = 0;
        int width = 0, height = 0;
        unsigned lastUse = 0; // 0: empty
    };
    static constexpr int TextSlots = 64;
    TextPictureSlot textSlots[TextSlots];
    unsigned textClock = 0;
    std::vector<std::uint8_t> coverage, textPixels;
};

} // namespace Platform
