/*
 * Loads a replay, opens the event log and runs the game from start-up to shut-down. The log's file
 * pointer lives in the application: OpenEventLog sets it, and RunProgram closes and clears it at
 * the end, even when the start failed. A log must therefore be opened before each run that wants
 * one.
 */
#include "framework/program_run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "framework/config.h"
#include "framework/main_loop.h"

namespace Framework {

bool LoadReplay(const char* program, const char* path, bool mustBeRecording, Platform::InputScript& script,
                std::string& error)
{
    if (!Platform::LoadInputScript(path, script, error, IniValues::Keys))
        return false;
    if (mustBeRecording && !script.recording) {
        error = std::string(path) + " is not a recording (it does not begin with \"mimi-recording\")";
        return false;
    }
    // A version mismatch only warns; the load still succeeds.
    if (script.recording && script.gameVersion != GameVersion)
        std::fprintf(stderr, "%s: %s was recorded by mimi %s; this is mimi %s, whose game may differ\n", program, path,
                     script.gameVersion.c_str(), GameVersion);
    return true;
}

bool OpenEventLog(const char* path, std::string& error)
{
    app->eventLog = nullptr;
    if (!path)
        return true;
    app->eventLog = std::fopen(path, "w");
    if (!app->eventLog)
        error = "cannot write " + std::string(path) + ": " + std::strerror(errno);
    return app->eventLog != nullptr;
}

int RunProgram(SceneFactory firstScene, std::uint32_t seed, const char* recordPath, RunWatcher* watcher)
{
    int status = -1;
    if (StartUp(firstScene) == 0) {
        Platform::RecordingWriter recording;
        if (recordPath && recording.Start(recordPath, GameVersion, seed, IniValues::Keys, EffectiveSettings(*app)))
            app->tape.Record(&recording);
        for (;;) {
            const bool more = FrameStep();
            // The watcher is asked first; testing more before it would skip the watcher on the
            // last pass.
            if ((watcher && !watcher->AfterStep()) || !more)
                break;
        }
        // A game that could not start (a picture or sound missing) was never played: its recording
        // gets no end line, which would say it ended normally.
        if (app->exitStatus == ExitNormal)
            recording.Finish();
        // The tape holds a bare pointer to the local writer, so it is detached before the writer
        // goes out of scope.
        app->tape.Record(nullptr);
        status = ShutDown();
    }
    std::fflush(stdout);
    if (app->eventLog)
        std::fclose(app->eventLog);
    app->eventLog = nullptr;
    return status;
}

} // namespace Framework
