#include "framework/application.h"

#include <cstdio>
#include <new>

#include "platform/platform.h"
#include "scene/loading.h"

namespace Framework {

const char* const GameTitle = "ほしぞら★ ころころみみこ";

Application& Application::GetInstance()
{
    static Application instance = [] {
        Platform::SetWindowTitle(GameTitle);
        return Application();
    }();
    return instance;
}

Application* app = &Application::GetInstance();

Application::Application() = default;

Application::~Application()
{
    delete currentScene;
    currentScene = nullptr;
    delete frameTimer;
    frameTimer = nullptr;
    delete[] input;
    input = nullptr;
}

void Application::Reset()
{
    delete currentScene;
    delete frameTimer;
    delete[] input;
    Application fresh;
    *this = fresh;
}

int Application::PreInitLibrary()
{
    LoadConfig();
    Platform::ChangeWindowMode(fullScreen ? 0 : 1);
    Platform::SetHardwareRendering(hardware);
    Platform::SetVSyncWait(waitVSync);
    screenWidth = smallWindow ? smallWidth : normalWidth;
    screenHeight = smallWindow ? smallHeight : normalHeight;
    Platform::SetScreenMode(screenWidth, screenHeight, colorBits, 60);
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
    frameTimer = new (std::nothrow) FrameTimer();
    if (!frameTimer)
        return -1;
    input = new (std::nothrow) InputControl[1];
    if (!input)
        return -1;
    Platform::SetMidiPlaybackMode(0);
    Platform::SetMusicVolume(bgmVolume);
    currentScene = new (std::nothrow) Scene::LoadResource();
    return 0;
}

bool Application::IsFrameDue()
{
    FrameTimer& timer = *frameTimer;
    const std::int64_t now = Platform::GetTimeMs();
    // The 31-bit clock wraps after about 24.8 days: start the pacing afresh instead of waiting forever.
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
// polls then catch the frame as before.
void Application::WaitForFrame()
{
    if (freeRunning || !frameTimer)
        return;
    std::int64_t wait = frameTimer->lastFrame + frameTimer->intervalMs - static_cast<std::int64_t>(Platform::GetTimeMs());
    if (wait > frameTimer->intervalMs) // the clock wrapped just now
        wait = frameTimer->intervalMs;
    if (wait > 2)
        Platform::SleepMs(static_cast<int>(wait - 2));
}

int WinMain()
{
    Application& application = Application::GetInstance();
    if (application.PreInitLibrary() != 0) {
        Platform::ShowErrorBox("フレームワークの初期化に失敗しました(PreInitLibrary)", "Init Error");
        return -1;
    }
    if (application.InitLibrary() != 0) {
        Platform::ShowErrorBox("DirectXの初期化に失敗しました", "Init Error");
        return -1;
    }
    while (application.running) {
        Platform::SleepOneMs();
        if (!application.IsFrameDue()) {
            application.WaitForFrame();
            continue;
        }
        Platform::ClearScreen();
        if (application.currentScene) {
            SceneBase* next = application.currentScene->Run();
            if (!next) {
                application.running = false;
                break;
            }
            if (next != application.currentScene) {
                delete application.currentScene;
                application.currentScene = next;
            }
        }
        if (!(application.halfDraw && application.frameCount % 2 != 0))
            Platform::PresentFrame();
        ++application.frameCount;
        if (Platform::PumpMessages() != 0 || Platform::IsKeyDown(Platform::KeyEscape) != 0)
            break;
    }
    Platform::EndPlatform();
    return application.exitStatus;
}

} // namespace Framework
