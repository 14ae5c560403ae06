// The headless backend: no window and no audio device. It decodes image and sound files for real, so a
// missing or broken file fails as in the game, draws nothing, and writes one trace line per call.
#pragma once

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "replay/pad_tape.h"

namespace Platform {

class RecordBackend : public Backend {
public:
    // trace: where the lines go, or null to format nothing (benchmarks, tests that only look at state).
    RecordBackend(std::FILE* trace, unsigned seed);

    // It has no keyboard and no pad of its own: its pad reads what `tape` gives each frame (the frames
    // counted by ClearScreen), so that the trace shows the buttons the game goes by; nothing without one.
    void ReadPadFrom(const PadTape* from) { tape = from; }
    // The random numbers from here on are those of this seed.
    void SeedRandom(std::uint32_t seed) { random.seed(seed); }
    // After this many frames the window counts as closed (-1: never).
    void SetFrameLimit(int frames) { frameLimit = frames; }
    // The frame number that the next ClearScreen starts.
    int FramesStarted() const { return framesStarted; }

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
    void SleepOneMs() override {}
    void SleepMs(int) override {}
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
    void Line(const char* format, ...) __attribute__((format(printf, 2, 3)));
    const char* ImageName(int handle);
    const char* SoundName(int handle) const;
    int AddCells(const std::string& name, int cellCount, int* handles);

    std::FILE* trace;
    std::mt19937 random;
    const PadTape* tape = nullptr;
    int frameLimit = -1;
    int framesStarted = 0;
    int framesPumped = 0;
    std::uint32_t clock = 1000000; // a machine that has been up a while
    int clockStep = 0;
    std::string lastImagePath;
    struct Cell {
        std::string name;
        int cell;
    };
    std::vector<Cell> cells;         // image handle h names cells[h - 1]
    std::vector<std::string> sounds; // sound and music handle h names sounds[h]
    char nameBuffer[64];
};

} // namespace Platform
