#include "backends/sdl/sdl_backend.h"

#include <chrono>
#include <ctime>
#include <unistd.h>
#include <vector>

#include "platform/file_read.h"
#include "platform/game_folders.h"
#include "platform/problem_report.h"
#include "platform/quit_signal.h"
#include "platform/random_draw.h"

namespace Platform {

namespace {

void LogToFile(void* userdata, int, SDL_LogPriority priority, const char* message)
{
    static const char* const names[] = {"", "verbose", "debug", "info", "warn", "error", "critical"};
    auto* file = static_cast<std::FILE*>(userdata);
    int p = priority >= 0 && priority < SDL_NUM_LOG_PRIORITIES ? priority : 0;
    std::fprintf(file, "%8u %s: %s\n", static_cast<unsigned>(SDL_GetTicks()), names[p], message);
    std::fflush(file);
}

SDL_LogOutputFunction defaultLogOutput = nullptr;
void* defaultLogUserdata = nullptr;

} // namespace

SdlBackend::SdlBackend()
    : random(
          static_cast<std::mt19937::result_type>(std::chrono::high_resolution_clock::now().time_since_epoch().count()))
{}

SdlBackend::~SdlBackend() { EndPlatform(); }

// ---- Start-up settings ---------------------------------------------------------------------------

void SdlBackend::SetWindowTitle(const char* utf8) { window.SetTitle(utf8); }
void SdlBackend::ChangeWindowMode(int flag) { window.SetWindowed(flag != 0); }
void SdlBackend::SetHardwareRendering(int flag) { window.SetHardware(flag != 0); }
void SdlBackend::SetVSyncWait(int flag) { window.SetVSync(flag != 0); }
// Full screen scales the picture onto the desktop, so neither the colour depth nor the refresh rate
// changes anything.
void SdlBackend::SetScreenMode(int width, int height, int, int) { window.SetSize(width, height); }
void SdlBackend::MoveWindowTo(int x, int y) { window.MoveTo(x, y); }
void SdlBackend::SelectGraphicsDevice(int index) { window.SelectDisplay(index); }

void SdlBackend::EnablePlatformLog(int flag)
{
    logEnabled = flag != 0;
    if (logEnabled && !logFile) {
        OpenLogFile();
    } else if (!logEnabled && logFile) {
        SDL_LogSetOutputFunction(defaultLogOutput, defaultLogUserdata);
        SetProblemSink(nullptr);
        std::fclose(logFile);
        logFile = nullptr;
        logPath.clear();
    }
    // Without the file (not writable) the verbose lines go to stderr.
    if (logEnabled)
        SDL_LogSetAllPriority(SDL_LOG_PRIORITY_VERBOSE);
    else
        SDL_LogResetPriorities();
    if (logEnabled && logHeader) {
        for (const std::string& line : logHeader())
            SDL_LogInfo(SDL_LOG_CATEGORY_CUSTOM, "%s", line.c_str());
        SDL_LogInfo(SDL_LOG_CATEGORY_CUSTOM, "Log file: %s",
                    logPath.empty() ? "(none: standard error)" : logPath.c_str());
    }
}

// mimi.log goes in the current folder, as it always has; where that cannot be written (an installed
// game started in its data folder, or in /), in the user's state folder, which the game makes.
void SdlBackend::OpenLogFile()
{
    if (!defaultLogOutput)
        SDL_LogGetOutputFunction(&defaultLogOutput, &defaultLogUserdata);
    logPath = "mimi.log";
    logFile = CreateRegularFile(logPath.c_str());
    const std::string state = UserStateFolder();
    if (!logFile && MakeFolders(state)) {
        logPath = state + "mimi.log";
        logFile = CreateRegularFile(logPath.c_str());
    }
    if (logFile) {
        if (logPath[0] != '/') {
            char here[4096];
            if (getcwd(here, sizeof here))
                logPath = std::string(here) + "/" + logPath;
        }
        SDL_LogSetOutputFunction(LogToFile, logFile);
        SetProblemSink([](const char* message) { SDL_LogWarn(SDL_LOG_CATEGORY_CUSTOM, "%s", message); });
    } else {
        logPath.clear();
        std::fprintf(stderr, "mimi: cannot write mimi.log here or in %s; the log goes to standard error\n",
                     state.empty() ? "a state folder (no $HOME)" : state.c_str());
    }
}

// ---- Start and end -------------------------------------------------------------------------------

int SdlBackend::InitPlatform()
{
    if (window.Renderer())
        return 0;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "SDL failed to start: %s", SDL_GetError());
        return -1;
    }
    sdlStarted = true;
    if (logEnabled)
        SDL_LogSetAllPriority(SDL_LOG_PRIORITY_VERBOSE);
    SDL_version linked;
    SDL_GetVersion(&linked);
    SDL_LogVerbose(SDL_LOG_CATEGORY_CUSTOM, "SDL %d.%d.%d, video driver %s", linked.major, linked.minor, linked.patch,
                   SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "(none)");
    if (window.Open() != 0) {
        ReleaseAll();
        return -1;
    }
    images.Open(window.Renderer());
    // Without the font the game still runs, only its text is missing.
    text.Open(window.Renderer());
    input.Open();
    audio.Open();
    audioOpen = true;
    return 0;
}

int SdlBackend::InitForSurface(SDL_Surface* target)
{
    ReleaseAll();
    if (!target)
        return -1;
    if (SDL_Init(SDL_INIT_EVENTS) != 0)
        return -1;
    sdlStarted = true;
    if (window.OpenOnSurface(target) != 0) {
        ReleaseAll();
        return -1;
    }
    images.Open(window.Renderer());
    text.Open(window.Renderer());
    return 0;
}

void SdlBackend::EndPlatform()
{
    ReleaseAll();
    if (logFile) {
        SDL_LogSetOutputFunction(defaultLogOutput, defaultLogUserdata);
        SetProblemSink(nullptr);
        std::fclose(logFile);
        logFile = nullptr;
        logPath.clear();
    }
}

void SdlBackend::ReleaseAll()
{
    if (audioOpen)
        audio.Close();
    audioOpen = false;
    input.Close();
    text.Close();
    images.Close();
    window.Close();
    if (sdlStarted)
        SDL_Quit();
    sdlStarted = false;
}

void SdlBackend::SetDrawTargetBackBuffer() { window.TargetCanvas(); }
void SdlBackend::SetTransparentColor(int r, int g, int b) { images.SetTransparentColor(r, g, b); }
// Music always goes through our own sequencer or SDL2_mixer; there is no other one to choose.
void SdlBackend::SetMidiPlaybackMode(int) {}

// ---- Frame ---------------------------------------------------------------------------------------

// Milliseconds since the machine started, 31 bits, as the game's clock counts: the frame timer's
// first one-second window has long passed, so the first frame closes it and the FPS figure reads 1
// from the start (DIFFERENCES.md Q4); SDL's own ticks start at zero with SDL, which showed 0 for a
// second.
std::uint32_t SdlBackend::GetTimeMs()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const std::uint64_t ms =
        static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms & 0x7FFFFFFF);
}
void SdlBackend::SleepOneMs() { SDL_Delay(1); }
void SdlBackend::SleepMs(int ms) { SDL_Delay(ms > 0 ? static_cast<Uint32>(ms) : 0); }
void SdlBackend::ClearScreen() { window.Clear(); }
void SdlBackend::PresentFrame() { window.Present(); }

int SdlBackend::PumpMessages()
{
    if (!sdlStarted)
        return 0;
    window.PollEvents(input);
    // In the background the game stands still, its sound too: wait here until the window is back
    // or closed (DIFFERENCES.md D4).
    if (window.InBackground()) {
        audio.Pause(true);
        window.WaitWhileInBackground(input);
        audio.Pause(false);
    }
    return window.QuitRequested() || QuitSignalled() ? 1 : 0;
}

int SdlBackend::IsKeyDown(int key) { return input.IsKeyDown(key) ? 1 : 0; }
int SdlBackend::ReadPadInput(int which) { return input.Read(which); }

int SdlBackend::GetRandom(int max) { return DrawRandom(random, max); }

void SdlBackend::ShowErrorBox(const char* message, const char* caption)
{
    const char* t = message ? message : "";
    const char* c = caption ? caption : "";
    std::fprintf(stderr, "%s: %s\n", c, t);
    std::fflush(stderr);
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, c, t, window.Window()) != 0)
        SDL_LogVerbose(SDL_LOG_CATEGORY_CUSTOM, "No message box: %s", SDL_GetError());
}

// ---- Drawing -------------------------------------------------------------------------------------

void SdlBackend::SetBrightness(int r, int g, int b) { images.SetBrightness(r, g, b); }
void SdlBackend::SetBlendMode(int mode, int parameter) { images.SetBlendMode(mode, parameter); }
void SdlBackend::DrawImage(int x, int y, int image, int transparent) { images.DrawImage(x, y, image, transparent); }

void SdlBackend::DrawImageStretched(int x1, int y1, int x2, int y2, int image, int transparent)
{
    images.DrawImageStretched(x1, y1, x2, y2, image, transparent);
}

void SdlBackend::DrawImageRotated(int x, int y, double scale, double angle, int image, int transparent, int mirror)
{
    images.DrawImageRotated(x, y, scale, angle, image, transparent, mirror);
}

void SdlBackend::DrawImageRotatedAt(int x, int y, int cx, int cy, double scale, double angle, int image,
                                    int transparent, int mirror)
{
    images.DrawImageRotatedAt(x, y, cx, cy, scale, angle, image, transparent, mirror);
}

void SdlBackend::DrawRect(int x1, int y1, int x2, int y2, Color colour, int filled)
{
    images.DrawRect(x1, y1, x2, y2, colour, filled);
}

void SdlBackend::DrawText(int x, int y, Color colour, const char* utf8)
{
    if (!window.Renderer())
        return;
    const DrawState& state = images.State();
    // Glyph edges are always blended; BlendNone only means full strength.
    const SDL_BlendMode mode = state.blendMode == BlendAdd ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    text.Draw(x, y, state.Modulate(colour), mode, state.blendMode == BlendNone ? 255 : state.blendParam, utf8);
}

// ---- Images --------------------------------------------------------------------------------------

int SdlBackend::LoadImageDivided(const char* path, int cellCount, int across, int down, int cellWidth, int cellHeight,
                                 int* handles, int)
{
    if (!window.Renderer() || !path)
        return -1;
    std::vector<unsigned char> bytes;
    // A miss says nothing here: the game tries NAME.bmp, then NAME.img as a plain picture, then
    // descrambled, and reports the picture only when all three fail.
    const std::string file = DataPath(path);
    if (!ReadWholeFile(file.c_str(), MaxPictureFileBytes, bytes))
        return -1;
    return images.Load(bytes.data(), bytes.size(), file.c_str(), cellCount, across, down, cellWidth, cellHeight,
                       handles);
}

int SdlBackend::CreateImageDividedFromMemory(const void* bytes, int size, int cellCount, int across, int down,
                                             int cellWidth, int cellHeight, int* handles, int, int, int, int)
{
    if (size <= 0)
        return -1;
    return images.Load(bytes, static_cast<std::size_t>(size), "(memory)", cellCount, across, down, cellWidth,
                       cellHeight, handles);
}

// ---- Sound and music: silent (and -1 for loads) until InitPlatform opened the audio ----------------

int SdlBackend::LoadSound(const char* path, int buffers, int)
{
    return audioOpen && path ? audio.LoadSound(DataPath(path).c_str(), buffers) : -1;
}

void SdlBackend::SetSoundVolume(int volume, int handle)
{
    if (audioOpen)
        audio.SetSoundVolume(volume, handle);
}

void SdlBackend::StartSound(int handle, int playType, int fromStart)
{
    if (audioOpen)
        audio.StartSound(handle, playType, fromStart);
}

void SdlBackend::StopSound(int handle)
{
    if (audioOpen)
        audio.StopSound(handle);
}

int SdlBackend::LoadMusicMem(const char* path)
{
    return audioOpen && path ? audio.LoadMusicMem(DataPath(path).c_str()) : -1;
}

void SdlBackend::StartMusic(int handle, int playType)
{
    if (audioOpen)
        audio.StartMusic(handle, playType);
}

void SdlBackend::HaltMusic(int handle)
{
    if (audioOpen)
        audio.HaltMusic(handle);
}

void SdlBackend::SetMusicVolume(int volume)
{
    if (audioOpen)
        audio.SetMusicVolume(volume);
}

} // namespace Platform
