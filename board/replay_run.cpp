#include "board/replay_run.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/application.h"
#include "framework/config.h"
#include "framework/main_loop.h"
#include "platform/file_read.h"
#include "replay/input_script.h"
#include "backends/record/record_backend.h"
#include "scene/gameplay.h"
#include "scene/loading.h"

namespace Board {

namespace {

bool ReadAll(int fd, std::string& text)
{
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got == 0)
            return true;
        if (got < 0)
            return false;
        text.append(buffer, static_cast<std::size_t>(got));
        if (text.size() > Platform::MaxScriptFileBytes)
            return false;
    }
}

int Refuse(const std::string& message)
{
    std::printf("refused %s\n", message.c_str());
    return 0;
}

} // namespace

int RunReplay(int argc, char** argv)
{
    long long wanted = -1;
    long long maxFrames = -1;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--replay-game"))
            wanted = std::atoll(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--max-frames"))
            maxFrames = std::atoll(argv[i + 1]);
    }
    if (wanted < 0 || maxFrames < 0) {
        std::fprintf(stderr, "mimi-board: --replay-game N --max-frames M, recording on standard input\n");
        return 2;
    }
    std::string text;
    if (!ReadAll(0, text))
        return Refuse("the recording cannot be read or is too large");
    Platform::InputScript script;
    std::string error;
    if (!Platform::ParseInputScript(text, script, error, Framework::IniValues::Keys) || !script.recording)
        return Refuse("the recording is broken: " + error);
    text.clear();
    text.shrink_to_fit();

    // Exactly the recorded game: its seed and every one of its settings, no ini file read.
    Framework::IniValues settings = Framework::RecordedSettings(script.settings, true);
    Framework::app->configOverride = &settings;
    Framework::app->configPathOverride = "";
    const long long frames = std::min({script.frames, maxFrames, static_cast<long long>(INT_MAX)});
    Platform::RecordBackend backend(nullptr, script.seed);
    backend.SetInput(std::move(script.steps));
    backend.SetFrameLimit(static_cast<int>(frames));
    Platform::InstallBackend(&backend);
    if (frames == 0)
        Framework::app->running = false;
    if (Framework::StartUp(Scene::FirstScene) != 0)
        return Refuse("the game could not start");

    // Games are counted as the play scene is entered; the play scene only ever hands over to the title,
    // so two games never follow each other without a scene between them.
    long long games = 0;
    bool inGame = false;
    char line[160] = "";
    bool found = false;
    for (;;) {
        const bool more = Framework::FrameStep();
        const auto* game = dynamic_cast<const Scene::GamePlay*>(Framework::app->currentScene.get());
        if (game && !inGame)
            ++games;
        inGame = game != nullptr;
        if (game && games - 1 == wanted) {
            std::snprintf(line, sizeof line, "game %d %d %d %d %d %d\n", game->player.character, game->score,
                          game->hitCount, game->playTime, game->player.life, game->player.active ? 0 : 1);
            found = true;
            // Once the player is out its figures are final: no hit counts any more.
            if (!game->player.active)
                break;
        } else if (found) {
            break; // game N was left before it was over
        }
        if (!more)
            break;
    }
    if (found)
        std::fputs(line, stdout);
    else
        std::printf("nogame %lld %d\n", games, Framework::app->frameCount);
    std::fflush(stdout);
    // The process ends here: nothing of the game needs shutting down for the board.
    std::_Exit(0);
}

} // namespace Board
