#include "framework/application.h"

#include "platform/platform.h"

namespace Framework {

const char* const GameTitle = "ほしぞら★ ころころみみこ";
const char* const GameVersion = MIMI_VERSION;

Application& Application::GetInstance()
{
    static Application instance;
    return instance;
}

Application* app = &Application::GetInstance();

Application::Application() = default;

// The scene goes first: a scene may still look at the input tracker while it is destroyed.
Application::~Application() { currentScene.reset(); }

void Application::Reset()
{
    currentScene.reset();
    *this = Application();
}

int Application::PreInitLibrary()
{
    Platform::SetWindowTitle(GameTitle);
    LoadConfig();
    Platform::ChangeWindowMode(fullScreen ? Platform::FullScreenMode : Platform::WindowedMode);
    Platform::SetHardwareRendering(hardware);
    Platform::SetVSyncWait(waitVSync);
    screenWidth = smallWindow ? smallWidth : normalWidth;
    screenHeight = smallWindow ? smallHeight : normalHeight;
    Platform::SetScreenMode(screenWidth, screenHeight, colorBits, RefreshRateHz);
    Platform::EnablePlatformLog(log);
    if (!defaultPosition)
        Platform::MoveWindowTo(positionX, positionY);
    Platform::SelectGraphicsDevice(graphicDevice);
    return 0;
}

int Application::InitLibrary()
{
    if (Platform::InitPlatform() != 0)
        return -1;
    Platform::SetDrawTargetBackBuffer();
    Platform::SetTransparentColor(255, 0, 255);
    // The frame timer and the input tracker are members, made with the application: nothing to allocate.
    frameTimer = FrameTimer();
    input = InputControl();
    Platform::SetMidiPlaybackMode(Platform::MidiThroughSystem);
    Platform::SetMusicVolume(bgmVolume);
    currentScene.reset(firstScene ? firstScene() : nullptr);
    return currentScene ? 0 : -1;
}

bool Application::IsFrameDue()
{
    FrameTimer& timer = frameTimer;
    const std::int64_t now = Platform::GetTimeMs();
    // The 31-bit clock wraps after about 24.8 days: start the pacing afresh instead of waiting forever
    // (DIFFERENCES.md D9). A timer that starts at 0 closes its first window at the first frame, so
    // the FPS figure reads 1 in the first second (DIFFERENCES.md Q4).
    if (now < timer.lastFrame || now < timer.secondStart) {
        timer.lastFrame = now - timer.intervalMs;
        timer.secondStart = now;
    }
    if (!freeRunning) {
        if (now < timer.lastFrame + timer.intervalMs)
            return false;
        timer.lastFrame = now;
    }
    ++timer.framesThisSecond;
    if (now >= timer.secondStart + 1000) {
        timer.fps = timer.framesThisSecond;
        timer.framesThisSecond = 0;
        timer.secondStart = now;
    }
    fps = timer.fps;
    return true;
}

// Nothing happens between frames, so rather than waking every millisecond to ask whether the next
// frame is due, sleep out all but the last two milliseconds of the wait at once; the one-millisecond
// polls then catch the frame as before (DIFFERENCES.md D6).
void Application::WaitForFrame()
{
    if (freeRunning)
        return;
    std::int64_t wait = frameTimer.lastFrame + frameTimer.intervalMs - static_cast<std::int64_t>(Platform::GetTimeMs());
    if (wait > frameTimer.intervalMs) // the clock wrapped just now
        wait = frameTimer.intervalMs;
    if (wait > 2)
        Platform::SleepMs(static_cast<int>(wait - 2));
}

} // namespace Framework
