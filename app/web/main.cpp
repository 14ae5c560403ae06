// The game in a browser: the web backend under the same start-up, frame step and shut-down as on the
// desktop, the step called from the page's animation frames. Settings come from the page address.
//
// Every game played is recorded on its own (app/game_recorder.h) into the page's in-memory file
// system, and the event log goes there too; the page (site/runs.js) is told when a game begins and
// ends and reads both. A recording the page put at WatchFile is replayed instead, as "mimi --replay"
// does: its seed, its settings that change the game, and its buttons until its end, where it stops.
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "app/game_recorder.h"
#include "app/web/page_settings.h"
#include "framework/application.h"
#include "framework/config.h"
#include "framework/main_loop.h"
#include "replay/input_script.h"
#include "platform/platform.h"
#include "backends/web/web_page.h"
#include "backends/web/web_backend.h"
#include "scene/gameplay.h"
#include "scene/loading.h"

EM_JS(void, mimi_runs_call, (const char* what, const char* text, int number), {
    var runs = Module["mimiRuns"];
    if (runs && runs[UTF8ToString(what)])
        runs[UTF8ToString(what)](UTF8ToString(text), number);
});
EM_JS(double, mimi_runs_seed, (), {
    var runs = Module["mimiRuns"];
    var seed = runs && runs.nextSeed ? runs.nextSeed() : null;
    if (typeof seed == "number" && seed >= 0 && seed <= 4294967295 && Math.floor(seed) == seed)
        return seed;
    var words = new Uint32Array(1);
    crypto.getRandomValues(words);
    return words[0];
});

namespace {
Platform::WebBackend backend;
constexpr const char* SettingsFile = "/Mimi.ini";
constexpr const char* WatchFile = "/watch.rec";
constexpr const char* GameFile = "/game.rec";
constexpr const char* EventsFile = "/events.log";

std::int64_t NowMs() { return static_cast<std::int64_t>(emscripten_get_now()); }

GameRecorder recorder(GameFile, {[] { return static_cast<std::uint32_t>(mimi_runs_seed()); },
                                 [](std::uint32_t seed) { backend.SeedRandom(seed); }, NowMs});
bool watching = false;
Platform::InputScript watched;
Framework::IniValues watchedSettings;
const Framework::SceneBase* watchedScene = nullptr; // compared only

bool Step(bool shown)
{
    const bool goOn = Framework::FrameStep(shown);
    if (watching) {
        // Whose game it is, for a recording that carries no label.
        const Framework::SceneBase* scene = Framework::app->currentScene.get();
        if (scene != watchedScene && scene && std::strcmp(scene->Name(), "GamePlay") == 0)
            mimi_runs_call("watchedGame", "", static_cast<const Scene::GamePlay*>(scene)->player.character);
        watchedScene = scene;
        if (goOn && Framework::app->frameCount >= watched.frames) {
            mimi_runs_call("watchEnded", "", Framework::app->frameCount);
            return false;
        }
        return goOn;
    }
    switch (recorder.AfterStep()) {
    case GameRecorder::Step::Started: mimi_runs_call("gameStarted", GameFile, recorder.Character()); break;
    case GameRecorder::Step::Finished: mimi_runs_call("gameFinished", GameFile, recorder.Character()); break;
    case GameRecorder::Step::Nothing: break;
    }
    return goOn;
}

// The program's end: a game it ends in the middle of (Escape) was played as far as it went, and its
// score is in the event log once the scene has said its last.
int Finish()
{
    const bool inGame = !watching && recorder.Quit();
    const int status = Framework::ShutDown();
    if (inGame)
        mimi_runs_call("gameFinished", GameFile, recorder.Character());
    return status;
}

// The recording the page asks to watch, checked as the desktop checks one before its window opens;
// false (the page told why) for one that cannot be played.
bool PrepareWatch()
{
    struct stat status {};
    if (stat(WatchFile, &status) != 0)
        return true;
    std::string error;
    if (!Platform::LoadInputScript(WatchFile, watched, error, Framework::IniValues::Keys)) {
        mimi_runs_call("refused", error.c_str(), 0);
        return false;
    }
    if (!watched.recording) {
        mimi_runs_call("refused", "it is not a recording (it does not begin with \"mimi-recording\")", 0);
        return false;
    }
    if (watched.gameVersion != Framework::GameVersion)
        mimi_runs_call("otherVersion", watched.gameVersion.c_str(), 0);
    watching = true;
    backend.SeedRandom(watched.seed);
    watchedSettings = Framework::RecordedSettings(watched.settings, false);
    Framework::app->configOverride = &watchedSettings;
    Framework::app->tape.Replay(&watched, watched.frames);
    return true;
}
} // namespace

int main()
{
    Platform::InstallBackend(&backend);
    std::ofstream(SettingsFile) << IniFromPageSettings(Platform::PageSettings());
    Framework::app->configPathOverride = SettingsFile;
    if (!PrepareWatch())
        return 0;
    Framework::app->eventLog = std::fopen(EventsFile, "w");
    if (Framework::StartUp(Scene::FirstScene) != 0)
        return 1;
    if (!watching)
        Framework::app->tape.Listen(&recorder);
    Platform::DrawOnScreen(!Framework::app->halfDraw);
    Platform::RunAnimationFrames(Step, Finish, Framework::app->freeRunning);
    return 0;
}
