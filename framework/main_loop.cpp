#include "framework/main_loop.h"

#include <cstdio>

#include "platform/platform.h"

namespace Framework {

namespace {

// The event log's line for a scene that ends now, if it has something to say.
void LogSummary(const Application& application, const SceneBase& scene)
{
    char summary[128];
    scene.Summary(summary, sizeof summary);
    if (summary[0])
        std::fprintf(application.eventLog, "%d %s: %s\n", application.frameCount, scene.Name(), summary);
}

} // namespace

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
    // The settings that change the game, so that two logs also agree on them.
    if (application.eventLog)
        std::fprintf(application.eventLog, "0 start %dx%d%s%s\n", application.screenWidth, application.screenHeight,
                     application.halfDraw ? " HalfDraw" : "", application.invincibility ? " Invincibility" : "");
    return 0;
}

bool FrameStep(bool shown)
{
    Application& application = *app;
    application.stepShown = shown;
    if (!application.running)
        return false;
    Platform::SleepOneMs();
    if (!application.IsFrameDue()) {
        application.WaitForFrame();
        return true;
    }
    if (shown)
        Platform::ClearScreen();
    if (application.currentScene) {
        SceneBase* next = application.currentScene->Run();
        if (!next) {
            application.running = false;
            return false;
        }
        if (next != application.currentScene.get()) {
            if (application.eventLog) {
                LogSummary(application, *application.currentScene);
                std::fprintf(application.eventLog, "%d -> %s\n", application.frameCount, next->Name());
                // Scene changes are rare: each is written out at once, so the account can be
                // followed while the game runs and survives a crash.
                std::fflush(application.eventLog);
            }
            application.currentScene.reset(next);
        }
    }
    if (application.DrawsFrame())
        Platform::PresentFrame();
    ++application.frameCount;
    if (Platform::PumpMessages() != 0 || Platform::IsKeyDown(Platform::KeyEscape) != 0 ||
        application.tape.ReplayedEscape())
        application.running = false;
    return application.running;
}

int ShutDown()
{
    Application& application = *app;
    if (application.eventLog) {
        if (application.currentScene)
            LogSummary(application, *application.currentScene);
        std::fprintf(application.eventLog, "%d end\n", application.frameCount);
        std::fflush(application.eventLog);
    }
    Platform::EndPlatform();
    return app->exitStatus;
}

int WinMain(SceneFactory firstScene)
{
    if (StartUp(firstScene) != 0)
        return -1;
    while (FrameStep()) {}
    return ShutDown();
}

} // namespace Framework
