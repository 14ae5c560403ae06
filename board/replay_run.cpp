#include "board/replay_run.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "backends/record/record_backend.h"
#include "framework/application.h"
#include "framework/config.h"
#include "framework/program_run.h"
#include "replay/input_script.h"
#include "scene/gameplay.h"
#include "scene/loading.h"

namespace Board {

namespace {

int Refuse(const std::string& message)
{
    std::printf("refused %s\n", message.c_str());
    return 0;
}

// Counts the games as the play scene is entered and keeps game N's figures, until game N is over or
// left. The play scene only ever hands over to the title, so two games never follow each other
// without a scene between them.
class GameCounter : public Framework::RunWatcher {
public:
    explicit GameCounter(long long wanted_) : wanted(wanted_) {}

    bool AfterStep() override
    {
        const auto* game = dynamic_cast<const Scene::GamePlay*>(Framework::app->currentScene.get());
        if (game && !inGame)
            ++games;
        inGame = game != nullptr;
        if (game && games - 1 == wanted) {
            std::snprintf(line, sizeof line, "game %d %d %d %d %d %d\n", game->player.character, game->score,
                          game->hitCount, game->playTime, game->player.life, game->player.active ? 0 : 1);
            found = true;
            // Once the player is out its figures are final: no hit counts any more.
            return game->player.active;
        }
        return !found; // game N was left before it was over
    }

    const long long wanted;
    long long games = 0;
    bool inGame = false;
    bool found = false;
    char line[160] = "";
};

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
    Platform::InputScript script;
    std::string error;
    if (!Framework::LoadReplay("mimi-board", "-", true, script, error))
        return Refuse("the recording is broken: " + error);

    // Exactly the recorded game: its seed, every one of its settings and its buttons, no ini file read.
    Framework::IniValues settings = Framework::RecordedSettings(script.settings, true);
    Framework::app->configOverride = &settings;
    Framework::app->configPathOverride = "";
    Framework::app->tape.Replay(&script, script.frames);
    const long long frames = std::min({script.frames, maxFrames, static_cast<long long>(INT_MAX)});
    Platform::RecordBackend backend(nullptr, script.seed);
    backend.SetFrameLimit(static_cast<int>(frames));
    Platform::InstallBackend(&backend);
    if (frames == 0)
        Framework::app->running = false;
    GameCounter counter(wanted);
    if (Framework::RunProgram(Scene::FirstScene, script.seed, nullptr, &counter) < 0)
        return Refuse("the game could not start");
    if (counter.found)
        std::fputs(counter.line, stdout);
    else
        std::printf("nogame %lld %d\n", counter.games, Framework::app->frameCount);
    std::fflush(stdout);
    // The process ends here: nothing of the game needs tearing down for the board.
    std::_Exit(0);
}

} // namespace Board
