// The one object that owns the running program: settings, screen size, frame timer, input, scene.
#pragma once

#include <cstdint>

#include "framework/input_control.h"
#include "framework/scene_base.h"

namespace Framework {

struct FrameTimer {
    int nominalFps = 60;
    int intervalMs = 16;
    int framesThisSecond = 0;
    int fps = 0;
    std::int64_t secondStart = 0;
    std::int64_t lastFrame = 0;
};

// The caption of the window, for the whole run.
extern const char* const GameTitle;

class Application {
public:
    static Application& GetInstance();

    virtual ~Application();
    virtual int LoadConfig();
    virtual int PreInitLibrary();
    virtual int InitLibrary();

    bool IsFrameDue();
    // Sleeps through most of the time left until the next frame is due.
    void WaitForFrame();

    bool useConfigFile = true;
    bool hardware = true;
    bool fullScreen = false;
    bool smallWindow = false;
    bool halfDraw = false;
    int graphicDevice = 0;
    bool defaultPosition = true;
    int positionX = 0;
    int positionY = 0;
    bool freeRunning = false;
    bool waitVSync = true;
    bool bgm = true;
    bool se = true;
    int bgmVolume = 0;
    int seVolume = 0;
    bool log = false;
    bool invincibility = false;
    int screenWidth = 800;
    int screenHeight = 600;
    int colorBits = 32;
    char shortName[256] = "Mimi";
    int smallWidth = 512;
    int normalWidth = 800;
    int smallHeight = 384;
    int normalHeight = 600;
    bool running = true;
    int fps = 0;
    int frameCount = 0;
    SceneBase* currentScene = nullptr;
    FrameTimer* frameTimer = nullptr;
    InputControl* input = nullptr;

    // Exit status after the loop: 0, or nonzero once a resource failed to load.
    int exitStatus = 0;

    // Where LoadConfig reads from; empty means Mimi.ini beside the executable. mimi-trace sets it.
    const char* configPathOverride = nullptr;

    // Back to the state of a new program (for tests and mimi-trace runs in one process): releases
    // the scene, timer and input and takes the defaults again.
    void Reset();

private:
    Application();
};

// The same object as GetInstance(), set during static initialisation.
extern Application* app;

// The program: start-up, frame loop, shut-down. Returns the exit code (0, or -1 on a start-up failure).
int WinMain();

} // namespace Framework
