// The one object that owns the running program: settings, screen size, frame timer, input, scene.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "framework/input_control.h"
#include "framework/scene_base.h"
#include "replay/pad_tape.h"

namespace Framework {

// Makes a new scene (with NewScene); null when it could not be made.
using SceneFactory = SceneBase* (*)();

struct FrameTimer {
    int nominalFps = 60;
    int intervalMs = 16;
    int framesThisSecond = 0;
    int fps = 0;
    std::int64_t secondStart = 0;
    std::int64_t lastFrame = 0;
};

class IniValues;

// Exit statuses after the frame loop: a normal end, or a resource or scene that could not be made.
constexpr int ExitNormal = 0;
constexpr int ExitFailure = 1;

// The refresh rate asked of a full-screen display mode.
constexpr int RefreshRateHz = 60;

// The caption of the window, for the whole run.
extern const char* const GameTitle;
// The game's version ("1.0.0"), as a recording names it.
extern const char* const GameVersion;

class Application final {
public:
    static Application& GetInstance();

    ~Application();
    // Reads the settings: Mimi.ini (or what configPathOverride says) under configOverride.
    int LoadConfig();
    // The window's caption, then the settings read and handed to the platform before it starts.
    int PreInitLibrary();
    // Starts the platform and makes the first scene.
    int InitLibrary();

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
    // False for a step whose picture would be covered before anyone sees it (a browser that runs two
    // steps in one display frame shows only the second's): the step runs as any other but neither
    // clears, draws nor presents.
    bool stepShown = true;
    // Whether the frame being run is drawn and presented: a shown step, every second one under half
    // drawing.
    bool DrawsFrame() const { return stepShown && !(halfDraw && frameCount % 2 != 0); }
    std::unique_ptr<SceneBase> currentScene;
    FrameTimer frameTimer;
    InputControl input;

    // The music that SwitchMusic started last (a SoundSlot's handle and kind); -1 and 0 before any.
    int currentMusicHandle = -1;
    int currentMusicKind = 0;

    // Makes the scene InitLibrary starts with; the program's entry hands it in (framework/ names no scene).
    SceneFactory firstScene = nullptr;

    // Exit status after the loop: ExitNormal, or ExitFailure once a resource or a scene could not be made.
    int exitStatus = ExitNormal;

    // Where LoadConfig reads from; null means Mimi.ini beside the executable, then the user's own
    // ($XDG_CONFIG_HOME/mimi/Mimi.ini), whose values win; empty means no file. mimi-trace sets it.
    const char* configPathOverride = nullptr;
    // What LoadConfig read, and what it found wrong there (a value that is no number, an unknown
    // section or key, a file that cannot be read), one line each, for the log.
    std::vector<std::string> configFiles;
    std::vector<std::string> configNotes;
    // Values that win over the file's (a recording's settings); the caller keeps them.
    const IniValues* configOverride = nullptr;

    // Replayed buttons in place of the live ones, and the recording being written.
    Platform::PadTape tape;
    // When set, a run told briefly, to hold two runs side by side: a line at the start (the screen size
    // and the switches that change the game), one for every change of scene, the game's score, lives and
    // play time when a game scene ends, and the frame count at the end.
    std::FILE* eventLog = nullptr;

    // Back to the state of a new program (for tests and mimi-trace runs in one process): releases
    // the scene and takes the defaults again for everything the application owns, the frame timer,
    // the input tracker and the current music included.
    void Reset();

private:
    Application();
    Application(Application&&) = default;
    Application& operator=(Application&&) = default;
};

// The same object as GetInstance(), set during static initialisation.
extern Application* app;

} // namespace Framework
