// mimi-trace: runs the real program on the record backend and prints every platform call it makes.
//   mimi-trace [--frames N] [--input FILE] [--seed S] [--ini FILE] [--events FILE] [--record FILE]
// --input takes an input script or a recording of the game; a recording brings its seed, its settings
// and its length, each unless the command line gives it. --record writes the run as a recording.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/application.h"
#include "framework/config.h"
#include "framework/program_run.h"
#include "replay/input_script.h"
#include "backends/record/record_backend.h"
#include "scene/loading.h"

namespace {

int UsageError(const std::string& message)
{
    std::fprintf(stderr, "mimi-trace: %s\n", message.c_str());
    return 2;
}

bool ParseNumber(const char* text, long long low, long long high, long long& value)
{
    if (!*text)
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text, &end, 10);
    return errno == 0 && *end == '\0' && value >= low && value <= high;
}

// A recording without its end line comes from a game that did not end normally (a crash, a killed
// process): the run goes this far past its last frame, so a crash that followed shows in the trace.
constexpr int FramesPastAnUnendedRecording = 600;

} // namespace

int main(int argc, char** argv)
{
    const char* const usage =
        "usage: mimi-trace [--frames N] [--input FILE] [--seed S] [--ini FILE] [--events FILE] [--record FILE]";
    long long frames = -1;
    long long seed = -1;
    const char* inputPath = nullptr;
    const char* iniPath = nullptr;
    const char* eventsPath = nullptr;
    const char* recordPath = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option != "--frames" && option != "--input" && option != "--seed" && option != "--ini" &&
            option != "--events" && option != "--record")
            return UsageError("unknown argument \"" + option + "\" (" + usage + ")");
        if (i + 1 >= argc)
            return UsageError(option + " needs a value");
        const char* value = argv[++i];
        if (option == "--frames" && !ParseNumber(value, 0, INT_MAX, frames))
            return UsageError("--frames takes a whole number from 0, got \"" + std::string(value) + "\"");
        if (option == "--seed" && !ParseNumber(value, 0, UINT_MAX, seed))
            return UsageError("--seed takes a whole number from 0 to 4294967295, got \"" + std::string(value) + "\"");
        if (option == "--input")
            inputPath = value;
        if (option == "--ini")
            iniPath = value;
        if (option == "--events")
            eventsPath = value;
        if (option == "--record")
            recordPath = value;
    }

    Platform::InputScript script;
    std::string error;
    if (inputPath && !Framework::LoadReplay("mimi-trace", inputPath, false, script, error))
        return UsageError(error);
    // What a recording brings, where the command line is silent.
    Framework::IniValues recordedSettings;
    if (script.recording) {
        if (seed < 0)
            seed = script.seed;
        if (!iniPath) {
            recordedSettings = Framework::RecordedSettings(script.settings, true);
            Framework::app->configOverride = &recordedSettings;
        }
        if (frames < 0 && script.ended)
            frames = std::min<long long>(script.frames, INT_MAX);
        if (frames < 0) {
            frames = std::min<long long>(script.frames + FramesPastAnUnendedRecording, INT_MAX);
            std::fprintf(stderr,
                         "mimi-trace: %s has no end line (the game did not end normally); running %lld frames, %d past "
                         "its last\n",
                         inputPath, frames, FramesPastAnUnendedRecording);
        }
    }
    if (seed < 0)
        seed = 1;
    if (!Framework::OpenEventLog(eventsPath, error))
        return UsageError(error);

    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    Platform::RecordBackend backend(stdout, static_cast<unsigned>(seed));
    backend.SetInput(std::move(script.steps));
    backend.SetFrameLimit(static_cast<int>(frames));
    Platform::InstallBackend(&backend);

    // Without --ini (or a recording) every setting takes its default; the game's own Mimi.ini is never read here.
    Framework::app->configPathOverride = iniPath ? iniPath : "";
    // --frames 0: the window is closed before the first frame, so only start-up and shut-down run.
    if (frames == 0)
        Framework::app->running = false;
    return Framework::RunProgram(Scene::FirstScene, static_cast<std::uint32_t>(seed), recordPath);
}
