// Recording a run through the application's pad tape and replaying it: the same game, frame for frame,
// whatever the live buttons say until the recording ends.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "framework/application.h"
#include "framework/config.h"
#include "framework/main_loop.h"
#include "replay/pad_tape.h"
#include "record_fixture.h"
#include "replay/input_script.h"
#include "backends/record/record_backend.h"
#include "scene/loading.h"

using Framework::app;

TEST(PadTape, ReplayedButtonsStandInForTheLiveOnesUntilTheReplayEnds)
{
    Platform::InputScript script;
    script.steps = {{2, 0x10, false}, {4, 0x21, true}, {5, 0, false}};
    script.frames = 7;
    Platform::PadTape tape;
    tape.Replay(&script, script.frames);
    const int live = 0x400;
    const struct {
        int bits;
        bool escape;
        // clang-format off
    } expected[] = {{0, false},    {0, false},    {0x10, false}, {0x10, false}, {0x21, true},
                    {0, false},    {0, false},    {live, false}, {live, false}};
    // clang-format on
    for (int frame = 0; frame < static_cast<int>(std::size(expected)); ++frame) {
        EXPECT_EQ(tape.Take(frame, live), expected[frame].bits) << "frame " << frame;
        EXPECT_EQ(tape.ReplayedEscape(), expected[frame].escape) << "frame " << frame;
    }
    // A run with no keyboard to come back to holds the last step to its end.
    tape.Replay(&script, Platform::PadTape::WholeRun);
    for (const int frame : {5, 7, 1 << 30})
        EXPECT_EQ(tape.Take(frame, live), 0) << "frame " << frame;
    tape.Replay(nullptr, 0);
    EXPECT_EQ(tape.Take(3, live), live);
}

namespace {

class ReplayTest : public ::testing::Test {
protected:
    ~ReplayTest() override { std::filesystem::remove(path); }

    // Records a run with these live buttons and reads the recording back.
    Platform::InputScript Record(unsigned seed, std::vector<Platform::InputStep> live, int frames, std::string& events)
    {
        Platform::RecordingWriter writer;
        const auto settings = Framework::EffectiveSettings(*app);
        EXPECT_TRUE(writer.Start(path.c_str(), Framework::GameVersion, seed, Framework::IniValues::Keys, settings));
        events = RunWithEvents(seed, std::move(live), frames, nullptr, &writer);
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        Platform::InputScript script;
        std::string error;
        EXPECT_TRUE(Platform::ParseInputScript(text.str(), script, error, Framework::IniValues::Keys)) << error;
        return script;
    }

    std::string path =
        (std::filesystem::temp_directory_path() / ("mimi-replay-" + std::to_string(getpid()) + ".rec")).string();
};

} // namespace

TEST_F(ReplayTest, AReplayedGameEndsTheSameWhateverTheLiveButtons)
{
    // The logo skipped, the second character chosen, then running, throwing and lobbing until the
    // window is closed in the middle of the game.
    std::string recorded;
    const Platform::InputScript script = Record(5,
                                                {{40, 0x10, false},
                                                 {41, 0, false},
                                                 {60, 0x1, false},
                                                 {61, 0, false},
                                                 {70, 0x10, false},
                                                 {71, 0, false},
                                                 {100, 0x4, false},
                                                 {130, 0x14, false},
                                                 {131, 0x4, false},
                                                 {160, 0x22, false},
                                                 {200, 0x20, false},
                                                 {260, 0, false},
                                                 {300, 0x12, false},
                                                 {500, 0x30, false},
                                                 {900, 0, false}},
                                                1500, recorded);
    ASSERT_TRUE(script.ended);
    EXPECT_EQ(script.frames, 1500);
    EXPECT_EQ(script.seed, 5u);
    ASSERT_NE(recorded.find("70 -> GamePlay"), std::string::npos) << recorded;
    ASSERT_NE(recorded.find("1500 GamePlay: score "), std::string::npos) << recorded;

    // Live presses of every kind while it replays: not one counts.
    const std::string replayed = RunWithEvents(script.seed, {{0, 0x1FF, false}, {45, 0x100, false}, {80, 0x0C0, false}},
                                               script.frames, &script, nullptr);
    EXPECT_EQ(replayed, recorded);
    // Another seed is another game.
    EXPECT_NE(RunWithEvents(6, {}, script.frames, &script, nullptr), recorded);
}

TEST_F(ReplayTest, TheLiveButtonsCountAgainOnceTheRecordingEnds)
{
    std::string recorded;
    const Platform::InputScript script = Record(9, {{40, 0x10, false}, {41, 0, false}}, 100, recorded);
    ASSERT_EQ(script.frames, 100);
    // S on the title would start the demo, Z the game; only the Z after the end is taken.
    const std::string events = RunWithEvents(
        script.seed, {{50, 0x100, false}, {51, 0, false}, {120, 0x10, false}, {121, 0, false}}, 200, &script, nullptr);
    EXPECT_EQ(events.find("Demo"), std::string::npos) << events;
    EXPECT_NE(events.find("120 -> GamePlay"), std::string::npos) << events;
}

TEST_F(ReplayTest, EscapeInAReplayEndsTheRunThere)
{
    Platform::InputScript script;
    script.steps = {{40, 0x10, false}, {41, 0, false}, {70, 0, true}};
    script.frames = 100;
    const std::string events = RunWithEvents(1, {}, 500, &script, nullptr);
    EXPECT_EQ(events.substr(events.rfind('\n', events.size() - 2) + 1), "71 end\n") << events;
}
