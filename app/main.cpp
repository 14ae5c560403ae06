// The game: the SDL backend under the application's start-up, frame loop and shut-down.
//   mimi [--record FILE] [--replay FILE] [--events FILE] [--version]
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "framework/application.h"
#include "framework/config.h"
#include "framework/program_run.h"
#include "replay/input_script.h"
#include "platform/platform.h"
#include "platform/quit_signal.h"
#include "backends/sdl/sdl_backend.h"
#include "scene/loading.h"

namespace {

const char* const Usage = "usage: mimi [--record FILE] [--replay FILE] [--events FILE] [--version]";

int UsageError(const std::string& message)
{
    std::fprintf(stderr, "mimi: %s\n", message.c_str());
    return 2;
}

// A new game's seed when no recording gives one.
std::uint32_t FreshSeed()
{
    const auto now = static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    return static_cast<std::uint32_t>(now ^ (now >> 32));
}

} // namespace

// The options are this port's own; the game it follows reads no arguments (DIFFERENCES.md D15).
int main(int argc, char** argv)
{
    Platform::CatchQuitSignals();
    const char* recordPath = nullptr;
    const char* replayPath = nullptr;
    const char* eventsPath = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--version") {
            std::printf("mimi %s\n", Framework::GameVersion);
            return 0;
        }
        if (option == "--help") {
            std::printf("%s\n", Usage);
            return 0;
        }
        if (option != "--record" && option != "--replay" && option != "--events")
            return UsageError("unknown argument \"" + option + "\" (" + Usage + ")");
        if (i + 1 >= argc)
            return UsageError(option + " needs a file");
        const char* value = argv[++i];
        (option == "--record" ? recordPath : option == "--replay" ? replayPath : eventsPath) = value;
    }

    // A recording to replay is read whole and checked before the window opens.
    std::uint32_t seed = FreshSeed();
    Platform::InputScript replay;
    Framework::IniValues replaySettings;
    std::string error;
    if (replayPath) {
        if (!Framework::LoadReplay("mimi", replayPath, true, replay, error))
            return UsageError(error);
        seed = replay.seed;
        replaySettings = Framework::RecordedSettings(replay.settings, false);
        Framework::app->configOverride = &replaySettings;
        Framework::app->tape.Replay(&replay);
    }
    if (!Framework::OpenEventLog(eventsPath, error))
        return UsageError(error);

    Platform::SdlBackend backend;
    backend.SeedRandom(seed);
    Platform::InstallBackend(&backend);
    // -1 from a start-up failure leaves the process as 255.
    return Framework::RunProgram(Scene::FirstScene, seed, recordPath) & 0xFF;
}
