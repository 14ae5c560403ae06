// mimi-trace: runs the real program on the record backend and prints every platform call it makes.
//   mimi-trace [--frames N] [--input FILE] [--seed S] [--ini FILE] [--events FILE] [--record FILE] [--help]
//              [--version]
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
#include "platform/command_line.h"
#include "platform/path_identity.h"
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

// clang-format off
const Platform::OptionSpec Options[] = {
    {"--frames", "N"}, {"--input", "FILE"}, {"--seed", "S"}, {"--ini", "FILE"}, {"--events", "FILE"},
    {"--record", "FILE"},
};
// clang-format on

const char* const HelpText =
    "Runs the game on the headless backend and prints every platform call it makes (a trace).\n"
    "\n"
    "  --frames N      stop after N frames (default: as long as the input or recording lasts)\n"
    "  --input FILE    an input script or a recording of the game (\"-\": standard input)\n"
    "  --seed S        the random seed (default: the recording's, else 1)\n"
    "  --ini FILE      settings as Mimi.ini holds them (default: the recording's, else every default)\n"
    "  --events FILE   write a short account of the run (scenes, score) to FILE\n"
    "  --record FILE   write the run as a recording\n"
    "  --help          print this and end\n"
    "  --version       print the version and end\n";

} // namespace

int main(int argc, char** argv)
{
    const std::string usage = Platform::UsageLine("mimi-trace", Options);
    const Platform::CommandLine line = Platform::ParseCommandLine(argc, argv, Options);
    switch (line.action) {
    case Platform::CommandLine::Action::Help: std::printf("%s\n\n%s", usage.c_str(), HelpText); return 0;
    case Platform::CommandLine::Action::Version: std::printf("mimi-trace %s\n", Framework::GameVersion); return 0;
    case Platform::CommandLine::Action::Error: return UsageError(line.error + " (" + usage + ")");
    case Platform::CommandLine::Action::Run: break;
    }
    long long frames = -1;
    long long seed = -1;
    const char* const inputPath = line.Value("--input");
    const char* const iniPath = line.Value("--ini");
    const char* const eventsPath = line.Value("--events");
    const char* const recordPath = line.Value("--record");
    const char* const framesText = line.Value("--frames");
    const char* const seedText = line.Value("--seed");
    if (framesText && !ParseNumber(framesText, 0, INT_MAX, frames))
        return UsageError("--frames takes a whole number from 0, got \"" + std::string(framesText) + "\"");
    if (seedText && !ParseNumber(seedText, 0, UINT_MAX, seed))
        return UsageError("--seed takes a whole number from 0 to 4294967295, got \"" + std::string(seedText) + "\"");
    // Checked before any file is opened for writing: --input X --record X would overwrite the input.
    const Platform::NamedFile named[] = {
        {"--input", inputPath}, {"--ini", iniPath}, {"--events", eventsPath}, {"--record", recordPath}};
    const std::string shared = Platform::SharedFileConflict(named);
    if (!shared.empty())
        return UsageError(shared + "; give each its own file");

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
    // The buttons go through the game's own tape, held to the end of the run (there is no keyboard
    // to come back to); the backend reads them from it, so that the trace shows them.
    Framework::app->tape.Replay(&script, Platform::PadTape::WholeRun);
    backend.ReadPadFrom(&Framework::app->tape);
    backend.SetFrameLimit(static_cast<int>(frames));
    Platform::InstallBackend(&backend);

    // Without --ini (or a recording) every setting takes its default; the game's own Mimi.ini is never read here.
    Framework::app->configPathOverride = iniPath ? iniPath : "";
    // --frames 0: the window is closed before the first frame, so only start-up and shut-down run.
    if (frames == 0)
        Framework::app->running = false;
    return Framework::RunProgram(Scene::FirstScene, static_cast<std::uint32_t>(seed), recordPath);
}
