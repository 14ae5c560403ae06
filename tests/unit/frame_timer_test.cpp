#include <gtest/gtest.h>

#include <vector>

#include "framework/main_loop.h"
#include "record_fixture.h"
#include "scene/loading.h"

using Framework::app;

namespace {
// The record backend with a clock the test sets.
class ClockBackend : public Platform::RecordBackend {
public:
    ClockBackend() : RecordBackend(nullptr, 1) {}
    std::uint32_t GetTimeMs() override { return now; }
    std::uint32_t now = 0;
};

struct ClockFixture {
    ClockFixture()
    {
        Platform::InstallBackend(&clock);
        app->Reset();
    }
    ~ClockFixture()
    {
        app->Reset();
        Platform::InstallBackend(nullptr);
    }
    ClockBackend clock;
};
} // namespace

TEST(FrameTimer, PacesFramesSixteenMillisecondsApart)
{
    ClockFixture f;
    struct Step {
        std::uint32_t now;
        bool due;
    } steps[] = {{5000, true}, {5001, false}, {5015, false}, {5016, true}, {5040, true}, {5055, false}, {5056, true}};
    for (const Step& s : steps) {
        f.clock.now = s.now;
        EXPECT_EQ(app->IsFrameDue(), s.due) << "at " << s.now;
    }
}

TEST(FrameTimer, FirstFrameClosesAOneFrameSecond)
{
    ClockFixture f;
    f.clock.now = 5000;
    ASSERT_TRUE(app->IsFrameDue());
    EXPECT_EQ(app->fps, 1);
    int frames = 0;
    // 62 more frames 16 ms apart: the window that started at 5000 closes at the frame at or after 6000
    for (std::uint32_t t = 5016; t <= 6008; t += 16) {
        f.clock.now = t;
        ASSERT_TRUE(app->IsFrameDue());
        ++frames;
        if (t < 6000) {
            EXPECT_EQ(app->fps, 1) << t;
        }
    }
    EXPECT_EQ(app->fps, 63); // the frame that closes a window is counted in it
}

TEST(FrameTimer, FreeRunningRunsAFrameOnEveryPass)
{
    ClockFixture f;
    app->freeRunning = true;
    f.clock.now = 100;
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(app->IsFrameDue());
}

TEST(FrameTimer, KeepsRunningWhenTheClockWraps)
{
    ClockFixture f;
    f.clock.now = 0x7FFFFFF0;
    ASSERT_TRUE(app->IsFrameDue());
    f.clock.now = 3; // wrapped to zero and on
    EXPECT_TRUE(app->IsFrameDue());
    f.clock.now = 10;
    EXPECT_FALSE(app->IsFrameDue());
    f.clock.now = 19;
    EXPECT_TRUE(app->IsFrameDue());
}

namespace {
// A clock that only moves while the loop sleeps, counting every wake-up.
class SleepingClock : public Platform::RecordBackend {
public:
    SleepingClock() : RecordBackend(nullptr, 1) { SetFrameLimit(40); }
    std::uint32_t GetTimeMs() override { return now; }
    void SleepOneMs() override { ++now, ++wakeUps; }
    void SleepMs(int ms) override { now += static_cast<std::uint32_t>(ms), ++wakeUps; }
    void ClearScreen() override
    {
        frameStarts.push_back(now);
        RecordBackend::ClearScreen();
    }
    std::uint32_t now = 100000;
    int wakeUps = 0;
    std::vector<std::uint32_t> frameStarts;
};
} // namespace

// The paced loop runs a frame every 16 ms, as before, but does not wake up every millisecond in
// between. Runs the real program from the build folder, which holds Resource/.
TEST(FrameLoop, PacedFramesSleepThroughTheGap)
{
    SleepingClock clock;
    Platform::InstallBackend(&clock);
    app->Reset();
    app->configPathOverride = "";
    ASSERT_EQ(Framework::WinMain(Scene::FirstScene), 0);
    ASSERT_EQ(clock.frameStarts.size(), 40u);
    for (size_t i = 1; i < clock.frameStarts.size(); ++i)
        EXPECT_EQ(clock.frameStarts[i] - clock.frameStarts[i - 1], 16u) << "frame " << i;
    EXPECT_LE(clock.wakeUps, 40 * 4) << "the loop polls instead of sleeping";
    app->Reset();
    Platform::InstallBackend(nullptr);
}

// A browser calls the step from its animation-frame callback and may call it once more after the end:
// that call must do nothing.
TEST(FrameStep, EndsOnceAndStaysEnded)
{
    RecordFixture record;
    record.backend.SetFrameLimit(3); // the window closes in the third frame
    ASSERT_EQ(Framework::StartUp(Scene::FirstScene), 0);
    int passes = 0;
    while (Framework::FrameStep())
        ++passes;
    EXPECT_EQ(passes, 2);
    const std::string trace = record.Trace();
    EXPECT_NE(trace.find("frame 2\n"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("frame 3\n"), std::string::npos) << trace;
    EXPECT_TRUE(trace.ends_with("PresentFrame\n")) << trace;
    EXPECT_FALSE(Framework::FrameStep());
    EXPECT_EQ(record.Trace(), trace);
    EXPECT_EQ(Framework::ShutDown(), 0);
    EXPECT_EQ(record.Trace(), trace + "EndPlatform\n");
}

namespace {
class NoDisplay : public Platform::RecordBackend {
public:
    using RecordBackend::RecordBackend;
    int InitPlatform() override
    {
        RecordBackend::InitPlatform();
        return -1;
    }
};
} // namespace

// A platform that does not start: the message box with the game's own start-up text (kept word for
// word), exit status -1, no frame and no shut-down.
TEST(FrameLoop, APlatformThatDoesNotStartEndsWithInitError)
{
    char* data = nullptr;
    size_t size = 0;
    std::FILE* trace = open_memstream(&data, &size);
    {
        NoDisplay backend(trace, 1);
        Platform::InstallBackend(&backend);
        app->Reset();
        app->configPathOverride = "";
        testing::internal::CaptureStderr();
        EXPECT_EQ(Framework::WinMain(Scene::FirstScene), -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Init Error: DirectXの初期化に失敗しました\n");
        app->Reset();
        Platform::InstallBackend(nullptr);
    }
    std::fclose(trace);
    const std::string lines(data, size);
    std::free(data);
    EXPECT_TRUE(lines.ends_with("SelectGraphicsDevice 0\nInitPlatform 0\n")) << lines;
}
