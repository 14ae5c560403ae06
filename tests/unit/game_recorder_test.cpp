// Each game of a session recorded on its own: replayed from the program's start, every game ends as
// it did in the session, whatever came before it (other games, the menu moved, buttons held into it).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/game_recorder.h"
#include "framework/application.h"
#include "framework/config.h"
#include "framework/main_loop.h"
#include "replay/input_script.h"
#include "backends/record/record_backend.h"
#include "scene/gameplay.h"
#include "scene/loading.h"
#include "record_fixture.h"

using Framework::app;

namespace {

constexpr int Down = 0x1, Left = 0x2, Right = 0x4, Up = 0x8, Z = 0x10, X = 0x20, C = 0x40, S = 0x100;

Platform::RecordBackend* liveBackend = nullptr;
std::uint32_t nextSeed = 0;

struct PlayedGame {
    std::string recording;
    std::string summary; // the event log's line for the game, without its frame
    int character;
};

// How each game is chosen on the title: the buttons from the title's frame given on, the last entry
// being the choice; and whether S is held from the game over before it into the choice.
struct Choice {
    std::vector<std::pair<int, int>> buttons; // title frame, buttons down from then on
    bool holdS;
    int character;
};

// clang-format off
const Choice Choices[] = {
    // Right held into the choice of the first character.
    {{{10, Right}, {20, Right | Z}}, false, 0},
    // Up twice (0 -> 2 -> 1), the second on the frame before the choice and still held in it.
    {{{10, Up}, {11, 0}, {19, Up}, {20, Up | Z}}, false, 1},
    // S held from the game over on; Down and Z on the same frame move the menu first (0 -> 2 -> 0).
    {{{10, Up}, {11, 0}, {31, Down | Z}}, true, 0},
    // Down on the choice's frame, at an odd frame count.
    {{{27, Down | Z}}, false, 1},
};
// clang-format on

std::string SummaryOf(const std::string& events, int nth)
{
    std::istringstream lines(events);
    int seen = 0;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.find(" GamePlay: ");
        if (at != std::string::npos && seen++ == nth)
            return line.substr(at + 1);
    }
    return "";
}

class GameRecorderTest : public ::testing::Test {
protected:
    ~GameRecorderTest() override { std::filesystem::remove(path); }

    // A session of a game for each choice, each played by a pattern of buttons to its game over;
    // the recordings and the summaries the session's event log gave.
    std::vector<PlayedGame> PlaySession()
    {
        char* data = nullptr;
        size_t size = 0;
        std::FILE* events = open_memstream(&data, &size);
        Platform::RecordBackend backend(nullptr, 1);
        liveBackend = &backend;
        nextSeed = 1000;
        Platform::InstallBackend(&backend);
        app->Reset();
        app->configPathOverride = "";
        app->eventLog = events;
        GameRecorder recorder(path.c_str(), {[] { return nextSeed += 7919; },
                                             [](std::uint32_t seed) { liveBackend->SeedRandom(seed); }, nullptr});
        app->tape.Listen(&recorder);
        HeldKeys keys(backend);
        std::vector<PlayedGame> games;
        EXPECT_EQ(Framework::StartUp(Scene::FirstScene), 0);
        int titleFrames = 0, overFrames = 0;
        while (games.size() < std::size(Choices) && app->frameCount < 200000) {
            const Choice& choice = Choices[games.size()];
            const Framework::SceneBase* scene = app->currentScene.get();
            const std::string name = scene->Name();
            const int f = app->frameCount;
            int bits = 0;
            if (name == "Logo")
                bits = scene->frameCount == 5 ? Z : 0;
            else if (name == "Title") {
                for (const auto& [from, down] : choice.buttons)
                    if (titleFrames >= from)
                        bits = down;
                bits |= choice.holdS ? S : 0;
                ++titleFrames;
            } else if (name == "GamePlay") {
                titleFrames = 0;
                if (static_cast<const Scene::GamePlay*>(scene)->player.active) {
                    overFrames = 0;
                    bits = ((f / 37) % 2 ? Left : Right) | (f % 9 < 3 ? Z : 0) | (f % 23 < 2 ? X : 0);
                } else {
                    bits = ++overFrames == 30 ? C : 0;
                    if (std::size_t next = games.size() + 1; next < std::size(Choices) && Choices[next].holdS)
                        bits |= S;
                }
            }
            keys.Hold(bits);
            if (!Framework::FrameStep())
                break;
            if (recorder.AfterStep() == GameRecorder::Step::Finished) {
                std::ifstream file(path);
                std::stringstream text;
                text << file.rdbuf();
                std::fflush(events);
                games.push_back({text.str(), SummaryOf(std::string(data, size), static_cast<int>(games.size())),
                                 recorder.Character()});
            }
        }
        Framework::ShutDown();
        app->Reset();
        Platform::InstallBackend(nullptr);
        liveBackend = nullptr;
        std::fclose(events);
        std::free(data);
        return games;
    }

    std::string path =
        (std::filesystem::temp_directory_path() / ("mimi-game-" + std::to_string(getpid()) + ".rec")).string();
};

} // namespace

TEST_F(GameRecorderTest, EachGameReplayedAloneEndsAsItDidInTheSession)
{
    const std::vector<PlayedGame> games = PlaySession();
    ASSERT_EQ(games.size(), std::size(Choices));
    for (std::size_t i = 0; i < games.size(); ++i) {
        SCOPED_TRACE("game " + std::to_string(i));
        const PlayedGame& game = games[i];
        EXPECT_EQ(game.character, Choices[i].character);
        // A game of some length with hits, so that the random numbers and the buttons both had a say.
        ASSERT_NE(game.summary.find("lives 0"), std::string::npos) << game.summary;
        EXPECT_EQ(game.summary.find("score 0 "), std::string::npos) << game.summary;

        Platform::InputScript script;
        std::string error;
        ASSERT_TRUE(Platform::ParseInputScript(game.recording, script, error, Framework::IniValues::Keys)) << error;
        ASSERT_TRUE(script.recording);
        ASSERT_TRUE(script.ended);
        EXPECT_EQ(script.gameVersion, Framework::GameVersion);
        const std::string replayed = RunWithEvents(script.seed, {}, static_cast<int>(script.frames), &script);
        EXPECT_EQ(SummaryOf(replayed, 0), game.summary) << replayed;
        EXPECT_EQ(SummaryOf(replayed, 1), "") << "one game a recording: " << replayed;
        // It ends just after the game did, back on the title.
        EXPECT_NE(replayed.find(" -> Title\n" + std::to_string(script.frames) + " end\n"), std::string::npos)
            << replayed;
    }
    // Each game had its own seed and so its own drops.
    EXPECT_NE(games[0].summary, games[2].summary);
}

TEST_F(GameRecorderTest, AGameTheProgramEndsInTheMiddleOfReplaysToTheSameScore)
{
    // Toki chosen, then running and swinging until the window is closed at frame 800.
    char* data = nullptr;
    size_t size = 0;
    std::FILE* events = open_memstream(&data, &size);
    Platform::RecordBackend backend(nullptr, 3);
    liveBackend = &backend;
    Platform::InstallBackend(&backend);
    app->Reset();
    app->configPathOverride = "";
    app->eventLog = events;
    GameRecorder recorder(path.c_str(), {[] { return std::uint32_t{77}; },
                                         [](std::uint32_t seed) { liveBackend->SeedRandom(seed); }, nullptr});
    app->tape.Listen(&recorder);
    HeldKeys keys(backend, {{40, Z, false},
                            {41, 0, false},
                            {90, Z, false},
                            {91, 0, false},
                            {200, Right | X, false},
                            {260, Left, false},
                            {300, Up | X, false},
                            {420, 0, false}});
    backend.SetFrameLimit(800);
    ASSERT_EQ(Framework::StartUp(Scene::FirstScene), 0);
    while (Framework::FrameStep())
        recorder.AfterStep();
    EXPECT_TRUE(recorder.Quit());
    EXPECT_FALSE(recorder.Quit()) << "closed once";
    Framework::ShutDown();
    app->Reset();
    Platform::InstallBackend(nullptr);
    liveBackend = nullptr;
    std::fclose(events);
    const std::string live(data, size);
    std::free(data);

    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    Platform::InputScript script;
    std::string error;
    ASSERT_TRUE(Platform::ParseInputScript(text.str(), script, error, Framework::IniValues::Keys)) << error;
    EXPECT_EQ(script.seed, 77u);
    const std::string summary = SummaryOf(live, 0);
    ASSERT_TRUE(summary.find("lives 0") == std::string::npos && summary.find("score 0 ") == std::string::npos)
        << "quit in the middle of a game with points: " << live;
    EXPECT_EQ(SummaryOf(RunWithEvents(script.seed, {}, static_cast<int>(script.frames), &script), 0), summary);
}
