// The platform operations the game calls. They forward to the one installed backend: the SDL backend
// (backends/sdl) for the desktop game, the web backend (backends/web) in the browser, the record
// backend (backends/record) for mimi-trace and the tests. What the backends share sits beside this
// file, above them: the rules for the game's arguments (arguments.h), the mapping of keys, pad
// buttons and stick to the pad bits (input_map.h), and the operating system's services (file_read.h,
// quit_signal.h, random_draw.h). The file formats are in formats/, recordings in replay/.
#pragma once

#include <cstdint>

namespace Platform {

enum BlendMode { BlendNone = 0, BlendAlpha = 1, BlendAdd = 2 };
enum PlayType { PlayBack = 1, PlayLoop = 3 };

// The flags the operations take as ints, by name.
enum Transparency { Opaque = 0, Transparent = 1 };        // draws: leave out the transparent colour or not
enum Mirroring { NotMirrored = 0, Mirrored = 1 };         // rotated draws: flip left to right
enum RectFill { Outline = 0, Filled = 1 };                // DrawRect
enum WindowMode { FullScreenMode = 0, WindowedMode = 1 }; // ChangeWindowMode
constexpr int FromStart = 1;                              // StartSound: restart the buffer if it is still sounding
constexpr int NoSharedHandle = -1;                        // LoadSound: a sound of its own
constexpr int ForDrawing = 0;        // LoadImageDivided: images usable by the hardware drawing path
constexpr int MidiThroughSystem = 0; // SetMidiPlaybackMode: the platform's own MIDI player
// CreateImageDividedFromMemory: drawable images, not mirrored, no separate alpha image.
constexpr int Drawable = 1;
constexpr int NoAlphaImage = 0;

// An opaque colour, 0xRRGGBB.
using Color = std::uint32_t;

// The keyboard key the frame loop tests directly (DirectInput scan code numbering).
constexpr int KeyEscape = 1;
// ReadPadInput argument: keyboard (4096) plus the first game pad (1).
constexpr int PadKeyboard = 4096;
constexpr int PadFirstPad = 1;
constexpr int PadKeyboardAndFirstPad = PadKeyboard | PadFirstPad;

// The bits of ReadPadInput's result, the one definition every backend and reader uses: the four
// directions (in this order, which is not the order of the game's buttons), then buttons 1 to 8.
constexpr int PadDown = 1 << 0;
constexpr int PadLeft = 1 << 1;
constexpr int PadRight = 1 << 2;
constexpr int PadUp = 1 << 3;
constexpr int PadButton(int number) { return 1 << (3 + number); } // number 1..8: bits 4..11
constexpr int PadAllBits = 0xFFF;

class Backend {
public:
    virtual ~Backend() = default;

    // Start-up settings, stored until InitPlatform.
    virtual void SetWindowTitle(const char* utf8) = 0;
    virtual void ChangeWindowMode(int windowed) = 0;
    virtual void SetHardwareRendering(int flag) = 0;
    virtual void SetVSyncWait(int flag) = 0;
    virtual void SetScreenMode(int width, int height, int bits, int refreshHz) = 0;
    virtual void EnablePlatformLog(int flag) = 0;
    virtual void MoveWindowTo(int x, int y) = 0;
    virtual void SelectGraphicsDevice(int index) = 0;

    virtual int InitPlatform() = 0;
    virtual void EndPlatform() = 0;
    virtual void SetDrawTargetBackBuffer() = 0;
    virtual void SetTransparentColor(int r, int g, int b) = 0;
    virtual void SetMidiPlaybackMode(int mode) = 0;

    // Frame.
    virtual std::uint32_t GetTimeMs() = 0;
    virtual void SleepOneMs() = 0;
    virtual void SleepMs(int ms) = 0;
    virtual void ClearScreen() = 0;
    virtual void PresentFrame() = 0;
    virtual int PumpMessages() = 0;
    virtual int IsKeyDown(int key) = 0;
    virtual int ReadPadInput(int which) = 0;
    virtual int GetRandom(int max) = 0;
    virtual void ShowErrorBox(const char* text, const char* caption) = 0;

    // Drawing.
    virtual void SetBrightness(int r, int g, int b) = 0;
    virtual void SetBlendMode(int mode, int parameter) = 0;
    virtual void DrawImage(int x, int y, int image, int transparent) = 0;
    virtual void DrawImageStretched(int x1, int y1, int x2, int y2, int image, int transparent) = 0;
    virtual void DrawImageRotated(int x, int y, double scale, double angle, int image, int transparent, int mirror) = 0;
    virtual void DrawImageRotatedAt(int x, int y, int cx, int cy, double scale, double angle, int image,
                                    int transparent, int mirror) = 0;
    virtual void DrawRect(int x1, int y1, int x2, int y2, Color colour, int filled) = 0;
    // text is UTF-8, already formatted
    virtual void DrawText(int x, int y, Color colour, const char* text) = 0;

    // Images: 0 on success with one handle per cell written to handles, nonzero on failure.
    virtual int LoadImageDivided(const char* path, int cellCount, int across, int down, int cellWidth, int cellHeight,
                                 int* handles, int systemMemory) = 0;
    virtual int CreateImageDividedFromMemory(const void* bytes, int size, int cellCount, int across, int down,
                                             int cellWidth, int cellHeight, int* handles, int drawable, int mirrored,
                                             int alphaImage, int alphaSize) = 0;

    // Sound effects and music: handles, or -1.
    virtual int LoadSound(const char* path, int buffers, int shareHandle) = 0;
    virtual void SetSoundVolume(int volume, int handle) = 0;
    virtual void StartSound(int handle, int playType, int fromStart) = 0;
    virtual void StopSound(int handle) = 0;
    virtual int LoadMusicMem(const char* path) = 0;
    virtual void StartMusic(int handle, int playType) = 0;
    virtual void HaltMusic(int handle) = 0;
    virtual void SetMusicVolume(int volume) = 0;
};

// Installs the backend every operation below forwards to; the caller keeps ownership.
void InstallBackend(Backend* backend);
Backend* InstalledBackend();

void SetWindowTitle(const char* utf8);
void ChangeWindowMode(int windowed);
void SetHardwareRendering(int flag);
void SetVSyncWait(int flag);
void SetScreenMode(int width, int height, int bits, int refreshHz);
void EnablePlatformLog(int flag);
void MoveWindowTo(int x, int y);
void SelectGraphicsDevice(int index);
int InitPlatform();
void EndPlatform();
void SetDrawTargetBackBuffer();
void SetTransparentColor(int r, int g, int b);
void SetMidiPlaybackMode(int mode);

std::uint32_t GetTimeMs();
void SleepOneMs();
void SleepMs(int ms);
void ClearScreen();
void PresentFrame();
int PumpMessages();
int IsKeyDown(int key);
int ReadPadInput(int which);
int GetRandom(int max);
void ShowErrorBox(const char* text, const char* caption);

void SetBrightness(int r, int g, int b);
void SetBlendMode(int mode, int parameter);
Color MakeColor(int r, int g, int b);
void DrawImage(int x, int y, int image, int transparent);
void DrawImageStretched(int x1, int y1, int x2, int y2, int image, int transparent);
void DrawImageRotated(int x, int y, double scale, double angle, int image, int transparent, int mirror);
void DrawImageRotatedAt(int x, int y, int cx, int cy, double scale, double angle, int image, int transparent,
                        int mirror);
void DrawRect(int x1, int y1, int x2, int y2, Color colour, int filled);
// Formats like printf; the result (UTF-8) is cut at 1023 bytes.
void DrawText(int x, int y, Color colour, const char* format, ...) __attribute__((format(printf, 4, 5)));

int LoadImageDivided(const char* path, int cellCount, int across, int down, int cellWidth, int cellHeight, int* handles,
                     int systemMemory);
int CreateImageDividedFromMemory(const void* bytes, int size, int cellCount, int across, int down, int cellWidth,
                                 int cellHeight, int* handles, int drawable, int mirrored, int alphaImage,
                                 int alphaSize);

int LoadSound(const char* path, int buffers, int shareHandle);
void SetSoundVolume(int volume, int handle);
void StartSound(int handle, int playType, int fromStart);
void StopSound(int handle);
int LoadMusicMem(const char* path);
void StartMusic(int handle, int playType);
void HaltMusic(int handle);
void SetMusicVolume(int volume);

// The folder of the running executable, with a trailing '/' ("" when unknown). Plain OS, no backend.
const char* ExecutableDir();

} // namespace Platform
