/*
 * Forwards the free platform functions to the one installed Backend through a file-local pointer,
 * so callers need not know which backend is running. InstallBackend has to come before the first
 * forwarding call, because the forwarders use the pointer without testing it. Arguments and
 * results pass through unchanged, except that DrawText formats its text first and hands on the
 * finished string. MakeColor and ExecutableDir do not touch the pointer.
 */
#include "platform/platform.h"

#include "platform/arguments.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace Platform {

namespace {
// Not owned: nothing here deletes it, so the backend must outlive the calls made through it. It is
// a plain pointer without a lock, so set it before other threads call in.
Backend* installed = nullptr;
} // namespace

// Replaces the earlier pointer without ending that backend; EndPlatform afterwards reaches the new
// one.
void InstallBackend(Backend* backend) { installed = backend; }

// Null until a backend is installed, so a caller can test for one before using the operations.
Backend* InstalledBackend() { return installed; }

void SetWindowTitle(const char* utf8) { installed->SetWindowTitle(utf8); }

void ChangeWindowMode(int windowed) { installed->ChangeWindowMode(windowed); }
void SetHardwareRendering(int flag) { installed->SetHardwareRendering(flag); }
void SetVSyncWait(int flag) { installed->SetVSyncWait(flag); }
void SetScreenMode(int width, int height, int bits, int refreshHz)
{
    installed->SetScreenMode(width, height, bits, refreshHz);
}
void EnablePlatformLog(int flag) { installed->EnablePlatformLog(flag); }
void MoveWindowTo(int x, int y) { installed->MoveWindowTo(x, y); }
void SelectGraphicsDevice(int index) { installed->SelectGraphicsDevice(index); }
int InitPlatform() { return installed->InitPlatform(); }
void EndPlatform() { installed->EndPlatform(); }
void SetDrawTargetBackBuffer() { installed->SetDrawTargetBackBuffer(); }
void SetTransparentColor(int r, int g, int b) { installed->SetTransparentColor(r, g, b); }
void SetMidiPlaybackMode(int mode) { installed->SetMidiPlaybackMode(mode); }

std::uint32_t GetTimeMs() { return installed->GetTimeMs(); }
void SleepOneMs() { installed->SleepOneMs(); }
void SleepMs(int ms) { installed->SleepMs(ms); }
void ClearScreen() { installed->ClearScreen(); }
void PresentFrame() { installed->PresentFrame(); }
int PumpMessages() { return installed->PumpMessages(); }
int IsKeyDown(int key) { return installed->IsKeyDown(key); }
int ReadPadInput(int which) { return installed->ReadPadInput(which); }
int GetRandom(int max) { return installed->GetRandom(max); }
void ShowErrorBox(const char* text, const char* caption) { installed->ShowErrorBox(text, caption); }

void SetBrightness(int r, int g, int b) { installed->SetBrightness(r, g, b); }
void SetBlendMode(int mode, int parameter) { installed->SetBlendMode(mode, parameter); }

Color MakeColor(int r, int g, int b)
{
    // Clamping comes before the shifts so that an oversized part cannot spill into its neighbour's
    // bits. For example (255, 128, 0) gives 0xFF0000 | 0x8000 | 0 = 0xFF8000.
    return static_cast<Color>(Clamp255(r)) << 16 | static_cast<Color>(Clamp255(g)) << 8 |
           static_cast<Color>(Clamp255(b));
}

void DrawImage(int x, int y, int image, int transparent) { installed->DrawImage(x, y, image, transparent); }
void DrawImageStretched(int x1, int y1, int x2, int y2, int image, int transparent)
{
    installed->DrawImageStretched(x1, y1, x2, y2, image, transparent);
}
void DrawImageRotated(int x, int y, double scale, double angle, int image, int transparent, int mirror)
{
    installed->DrawImageRotated(x, y, scale, angle, image, transparent, mirror);
}
void DrawImageRotatedAt(int x, int y, int cx, int cy, double scale, double angle, int image, int transparent,
                        int mirror)
{
    installed->DrawImageRotatedAt(x, y, cx, cy, scale, angle, image, transparent, mirror);
}
void DrawRect(int x1, int y1, int x2, int y2, Color colour, int filled)
{
    installed->DrawRect(x1, y1, x2, y2, colour, filled);
}

void DrawText(int x, int y, Color colour, const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    // Writes at most 1023 bytes and the closing zero, so longer text is cut instead of overrunning
    // the buffer. The cut counts bytes, not characters.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The text lives in this call's stack frame, so a backend that needs it later must copy it.
    installed->DrawText(x, y, colour, text);
}

int LoadImageDivided(const char* path, int cellCount, int across, int down, int cellWidth, int cellHeight, int* handles,
                     int systemMemory)
{
    return installed->LoadImageDivided(path, cellCount, across, down, cellWidth, cellHeight, handles, systemMemory);
}

int CreateImageDividedFromMemory(const void* bytes, int size, int cellCount, int across, int down, int cellWidth,
                                 int cellHeight, int* handles, int drawable, int mirrored, int alphaImage,
                                 int alphaSize)
{
    return installed->CreateImageDividedFromMemory(bytes, size, cellCount, across, down, cellWidth, cellHeight, handles,
                                                   drawable, mirrored, alphaImage, alphaSize);
}

int LoadSound(const char* path, int buffers, int shareHandle)
{
    return installed->LoadSound(path, buffers, shareHandle);
}
void SetSoundVolume(int volume, int handle) { installed->SetSoundVolume(volume, handle); }
void StartSound(int handle, int playType, int fromStart) { installed->StartSound(handle, playType, fromStart); }
void StopSound(int handle) { installed->StopSound(handle); }
int LoadMusicMem(const char* path) { return installed->LoadMusicMem(path); }
void StartMusic(int handle, int playType) { installed->StartMusic(handle, playType); }
void HaltMusic(int handle) { installed->HaltMusic(handle); }
void SetMusicVolume(int volume) { installed->SetMusicVolume(volume); }

const char* ExecutableDir()
{
    // The lambda runs once, on the first call; the static string keeps the result, so the returned
    // pointer stays valid afterwards.
    static std::string dir = [] {
        char buffer[4096];
        // readlink adds no closing zero and returns the byte count, which is why the string below
        // is built from n.
        ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        // Negative on failure, for instance where /proc is not mounted. A name appended to the
        // empty result is then relative to the current folder.
        if (n <= 0)
            return std::string();
        std::string path(buffer, static_cast<size_t>(n));
        // The + 1 keeps the slash: in "/opt/game/mimi" the last one is at index 9, so the first 10
        // characters, "/opt/game/", remain.
        return path.substr(0, path.rfind('/') + 1);
    }();
    return dir.c_str();
}

} // namespace Platform
