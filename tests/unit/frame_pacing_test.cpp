#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "backends/web/frame_pacing.h"
#include "record_fixture.h"

using Framework::app;
using Platform::FramePacing;

namespace {
// The record backend whose clock reads what the page sets for each step.
class StepClockBackend : public Platform::RecordBackend {
public:
    StepClockBackend() : RecordBackend(nullptr, 1) {}
    std::uint32_t GetTimeMs() override { return static_cast<std::uint32_t>(static_cast<std::int64_t>(now)); }
    double now = 0;
};

struct Paced {
    std::vector<int> stepsPerFrame;
    int framesTimerRefused = 0; // steps the frame timer did not find due
    int lastFps = 0;
};

// Runs the pacing over the display's frames (timestamps), each step through the frame timer as the page
// does.
Paced Drive(const std::vector<double>& frames)
{
    StepClockBackend clock;
    Platform::InstallBackend(&clock);
    app->Reset();
    FramePacing pacing;
    Paced run;
    for (double t : frames) {
        const int steps = pacing.Frame(t);
        run.stepsPerFrame.push_back(steps);
        for (int i = 0; i < steps; ++i) {
            clock.now = pacing.StepClock(i);
            if (!app->IsFrameDue())
                ++run.framesTimerRefused;
        }
        run.lastFps = app->fps;
    }
    app->Reset();
    Platform::InstallBackend(nullptr);
    return run;
}

// A display of hz, from 1 s into the page's life, with the timestamps off by up to `jitter` ms.
std::vector<double> Display(double hz, double seconds, double jitter = 0)
{
    std::vector<double> frames;
    const int count = static_cast<int>(std::lround(hz * seconds));
    for (int i = 0; i < count; ++i)
        frames.push_back(1000.0 + i * 1000.0 / hz + (i % 2 ? jitter : -jitter) * ((i * 7) % 5) / 4.0);
    return frames;
}

// Steps per second and the largest gap in frames between two steps, over the frames after the first
// second.
struct Figures {
    double stepsPerSecond;
    int largestGap;
    int mostInOneFrame;
};
Figures Measure(const Paced& run, double hz)
{
    const auto first = static_cast<std::size_t>(hz);
    int steps = 0, gap = 0, largest = 0, most = 0;
    for (std::size_t i = first; i < run.stepsPerFrame.size(); ++i) {
        const int n = run.stepsPerFrame[i];
        steps += n;
        most = std::max(most, n);
        ++gap;
        if (n > 0) {
            largest = std::max(largest, gap);
            gap = 0;
        }
    }
    const double seconds = (run.stepsPerFrame.size() - first) / hz;
    return {steps / seconds, largest, most};
}
} // namespace

TEST(FramePacing, GameRateOnEveryDisplayRate)
{
    // clang-format off
    struct Case {
        double hz, jitter;
        double fewestPerSecond;
        int largestGap;
    } cases[] = {
        {30, 0, 58, 1},      {30, 2, 58, 1},
        {50, 0, 60, 1},
        {59.94, 0, 59.9, 1}, {60, 0, 60, 1},   {60, 0.8, 60, 1},  {60.05, 0, 60, 1},
        {60.5, 0, 60, 2},    // off 60 Hz by too much to lock: a frame without a step now and then
        {75, 0, 60, 2},      {90, 0, 60, 2},
        {120, 0, 60, 2},     {120, 0.5, 60, 2},
        {144, 0, 60, 3},     {144, 0.5, 60, 3}, {165, 0, 60, 3},
        {240, 0, 60, 4},     {240, 0.3, 60, 4},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.hz << " Hz, jitter " << c.jitter << " ms");
        const Paced run = Drive(Display(c.hz, 11, c.jitter));
        const Figures f = Measure(run, c.hz);
        EXPECT_GE(f.stepsPerSecond, c.fewestPerSecond - 0.05);
        EXPECT_LE(f.stepsPerSecond, 62.5);
        EXPECT_LE(f.largestGap, c.largestGap);
        EXPECT_LE(f.mostInOneFrame, 2);
        EXPECT_EQ(run.framesTimerRefused, 0);
        // The FPS figure counts what the player sees: the steps a second.
        EXPECT_NEAR(run.lastFps, f.stepsPerSecond, 1.5);
    }
}

TEST(FramePacing, OneStepInEveryFrameOfASixtyHertzDisplay)
{
    for (double jitter : {0.0, 0.9}) {
        const Paced run = Drive(Display(60, 30, jitter));
        EXPECT_EQ(std::count(run.stepsPerFrame.begin(), run.stepsPerFrame.end(), 1),
                  static_cast<long>(run.stepsPerFrame.size()))
            << "jitter " << jitter;
    }
}

TEST(FramePacing, AStallIsNotCaughtUp)
{
    // 60 Hz, then nothing for half a second (a collection, a background tab), then 60 Hz again.
    std::vector<double> frames = Display(60, 2);
    const double resume = frames.back() + 500;
    for (int i = 0; i < 120; ++i)
        frames.push_back(resume + i * 1000.0 / 60);
    const Paced run = Drive(frames);
    const std::size_t after = 120;
    EXPECT_LE(run.stepsPerFrame[after], 2);
    for (std::size_t i = after + 1; i < run.stepsPerFrame.size(); ++i)
        EXPECT_EQ(run.stepsPerFrame[i], 1) << "frame " << i - after << " after the stall";
    EXPECT_EQ(run.framesTimerRefused, 0);
}

TEST(FramePacing, AMachineTooSlowForTheDisplayRunsTwoStepsAFrameAndSaysSo)
{
    // Frames 45 ms apart on a 60 Hz display: each gets its two steps, no more; the FPS figure says 44.
    std::vector<double> frames;
    for (int i = 0; i < 200; ++i)
        frames.push_back(1000.0 + i * 45.0);
    const Paced run = Drive(frames);
    for (std::size_t i = 1; i < run.stepsPerFrame.size(); ++i)
        EXPECT_EQ(run.stepsPerFrame[i], 2) << i;
    EXPECT_NEAR(run.lastFps, 2000.0 / 45, 1.5);
    EXPECT_EQ(run.framesTimerRefused, 0);
}

TEST(FramePacing, ATimestampThatGoesBackRunsNoExtraSteps)
{
    const Paced run = Drive({1000, 1016.7, 1033.3, 900, 1050, 1066.7});
    EXPECT_EQ(run.stepsPerFrame, (std::vector<int>{1, 1, 1, 0, 1, 1}));
    EXPECT_EQ(run.framesTimerRefused, 0);
}
