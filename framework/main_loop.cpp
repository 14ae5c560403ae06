#include "framework/main_loop.h"

#include "platform/platform.h"

namespace Framework {

int StartUp(SceneFactory firstScene)
{
    Application& application = Application::GetInstance();
    application.firstScene = firstScene;
    // The start-up texts and caption are the game's own, word for word (DIFFERENCES.md Q2).
    if (application.PreInitLibrary() != 0) {
        Platform::ShowErrorBox("フレームワークの初期化に失敗しました(PreInitLibrary)", "Init Error");
        return -1;
    }
    if (application.InitLibrary() != 0) {
        Platform::ShowErrorBox("DirectXの初期化に失敗しました", "Init Error");
        return -1;
    }
    return 0;
}

bool FrameStep()
{
    Application& application = *app;
    if (!application.running)
        return false;
    Platform::SleepOneMs();
    if (!application.IsFrameDue()) {
        application.WaitForFrame();
        return true;
    }
    Platform::ClearScreen();
    if (application.currentScene) {
        SceneBase* next = application.currentScene->Run();
        if (!next) {
            application.running = false;
            return false;
        }
        if (next != application.currentScene.get())
            application.currentScene.reset(next);
    }
    if (!(application.halfDraw && application.frameCount % 2 != 0))
        Platform::PresentFrame();
    ++application.frameCount;
    if (Platform::PumpMessages() != 0 || Platform::IsKeyDown(Platform::KeyEscape) != 0)
        application.running = false;
    return application.running;
}

int ShutDown()
{
    Platform::EndPlatform();
    return app->exitStatus;
}

int WinMain(SceneFactory firstScene)
{
    if (StartUp(firstScene) != 0)
        return -1;
    while (FrameStep()) {
    }
    return ShutDown();
}

} // namespace Framework
