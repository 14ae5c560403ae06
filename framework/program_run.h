// The steps every program that runs the game shares, after it has read its own options: a recording
// or input script read whole and checked, the events file, the run itself with the recording writer,
// and the shut-down in its order. The desktop game (app/main.cpp), mimi-trace and the board's verifier
// call these; each keeps only what is its own (its options, its backend, what a recording may
// override, what it looks at while the game runs).
#pragma once

#include <cstdint>
#include <string>

#include "framework/application.h"
#include "replay/input_script.h"

namespace Framework {

// Reads an input script or a recording whole into `script`. False with `error` set when it cannot be
// read, or when `mustBeRecording` and it is a plain input script. A recording made by another version
// of the game is used with a warning on standard error, `program` naming who warns.
bool LoadReplay(const char* program, const char* path, bool mustBeRecording, Platform::InputScript& script,
                std::string& error);

// Opens the file the run tells itself briefly into (Application::eventLog); no path, no file. False
// with `error` set when it cannot be written.
bool OpenEventLog(const char* path, std::string& error);

// Looks at the program after every pass of the frame loop, the last one included.
class RunWatcher {
public:
    virtual ~RunWatcher() = default;
    // False ends the run after this pass.
    virtual bool AfterStep() = 0;
};

// The run on the installed backend: StartUp with `firstScene`, the frames until the program ends (or
// `watcher` ends it) with every frame's buttons written to the recording at `recordPath` (when given)
// under `seed`, and ShutDown; then the recording is finished, standard output flushed and the events
// file closed. Returns ShutDown's status, or -1 when the start failed.
int RunProgram(SceneFactory firstScene, std::uint32_t seed, const char* recordPath, RunWatcher* watcher = nullptr);

} // namespace Framework
