// The game: the SDL backend under the application's start-up, frame loop and shut-down.
//   mimi [--record FILE] [--replay FILE] [--events FILE] [--help] [--version]
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <unistd.h>

#include "framework/application.h"
#include "framework/config.h"
#include "framework/program_run.h"
#include "platform/command_line.h"
#include "platform/game_folders.h"
#include "platform/path_identity.h"
#include "replay/input_script.h"
#include "platform/platform.h"
#include "platform/quit_signal.h"
#include "backends/sdl/sdl_backend.h"
#include "scene/loading.h"

#ifndef MIMI_DATA_DIR
#define MIMI_DATA_DIR ""
#endif

namespace {

// clang-format off
const Platform::OptionSpec Options[] = {
    {"--record", "FILE"}, {"--replay", "FILE"}, {"--events", "FILE"},
};
// clang-format on

const char* const HelpText =
    "Plays the game. Its data (the Resource folder) is looked for beside the program, in\n"
    "../share/mimi beside it, in " MIMI_DATA_DIR " and in the current folder. Settings come from\n"
    "Mimi.ini beside the program, then from $XDG_CONFIG_HOME/mimi/Mimi.ini (~/.config/mimi), whose\n"
    "values win. mimi.log (Log=1 in [Debug]) is written in the current folder, or in\n"
    "$XDG_STATE_HOME/mimi (~/.local/state/mimi) when the current folder cannot be written.\n"
    "\n"
    "  --record FILE   write the game, button by button, to FILE (a recording)\n"
    "  --replay FILE   play a recording again in the window\n"
    "  --events FILE   write a short account of the run (scenes, score) to FILE\n"
    "  --help          print this and end\n"
    "  --version       print the version and end\n";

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

// The folder a file given on the command line is created in must take it: said before the window
// opens rather than after a game was played.
std::string CannotCreateIn(const char* path)
{
    std::string folder = path;
    const std::size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
    if (access(path, W_OK) == 0 || access(folder.c_str(), W_OK) == 0)
        return {};
    return std::string("cannot write ") + path + ": " + std::strerror(errno) +
           (folder == "." ? " (give a path in a folder you can write)" : "");
}

} // namespace

// The options are this port's own; the game it follows reads no arguments (DIFFERENCES.md D15).
int main(int argc, char** argv)
{
    Platform::CatchQuitSignals();
    const std::string usage = Platform::UsageLine("mimi", Options);
    const Platform::CommandLine line = Platform::ParseCommandLine(argc, argv, Options);
    switch (line.action) {
    case Platform::CommandLine::Action::Help: std::printf("%s\n\n%s", usage.c_str(), HelpText); return 0;
    case Platform::CommandLine::Action::Version: std::printf("mimi %s\n", Framework::GameVersion); return 0;
    case Platform::CommandLine::Action::Error: return UsageError(line.error + " (" + usage + ")");
    case Platform::CommandLine::Action::Run: break;
    }
    const char* recordPath = line.Value("--record");
    const char* replayPath = line.Value("--replay");
    const char* eventsPath = line.Value("--events");
    // Checked before any file is opened for writing: --replay X --record X would empty the recording.
    const Platform::NamedFile named[] = {{"--replay", replayPath}, {"--record", recordPath}, {"--events", eventsPath}};
    const std::string shared = Platform::SharedFileConflict(named);
    if (!shared.empty())
        return UsageError(shared + "; give each its own file");
    for (const char* output : {recordPath, eventsPath}) {
        const std::string problem = output ? CannotCreateIn(output) : std::string();
        if (!problem.empty())
            return UsageError(problem);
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
        Framework::app->tape.Replay(&replay, replay.frames);
    }

    const std::string dataFolder =
        Platform::FirstFolderWithResources(Platform::DataFolderCandidates(Platform::ExecutableDir(), MIMI_DATA_DIR));
    Platform::SetDataFolder(dataFolder);
    if (!Framework::OpenEventLog(eventsPath, error))
        return UsageError(error);

    Platform::SdlBackend backend;
    backend.SeedRandom(seed);
    // What a bug report needs, at the top of mimi.log: the version, where the data came from, the
    // settings in effect and what was wrong in the settings files.
    backend.SetLogHeader([&] {
        std::vector<std::string> lines;
        lines.push_back(std::string("mimi ") + Framework::GameVersion);
        lines.push_back("Data folder: " + (dataFolder.empty() ? std::string("the current folder") : dataFolder));
        for (const std::string& file : Framework::app->configFiles)
            lines.push_back("Settings file: " + file);
        std::string settings = "Settings in effect:";
        const auto values = Framework::EffectiveSettings(*Framework::app);
        for (int i = 0; i < Framework::IniValues::KeyCount; ++i)
            settings += std::string(" ") + Framework::IniValues::Keys[i].key + "=" + std::to_string(values[i]);
        lines.push_back(settings);
        for (const std::string& note : Framework::app->configNotes)
            lines.push_back("Settings: " + note);
        if (replayPath)
            lines.push_back(std::string("Replaying ") + replayPath);
        return lines;
    });
    Platform::InstallBackend(&backend);
    // -1 from a start-up failure leaves the process as 255.
    return Framework::RunProgram(Scene::FirstScene, seed, recordPath) & 0xFF;
}
