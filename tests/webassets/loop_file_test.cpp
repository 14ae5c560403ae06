// Making a loopable file out of the game's looping playback: the file is the game's sound up to the
// fade, the jump from the loop end to the loop start lands on a continuous signal, and what follows
// the loop end in the file is what the loop plays next.
#include <gtest/gtest.h>

#include "tools/musicrender/loop_points.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

TEST(LoopFile, RingOutEndsAtTheLastLoudSample)
{
    struct Case {
        std::vector<std::int16_t> pcm;
        std::size_t frames;
    } cases[] = {
        {{0, 0, 0, 0, 0, 0}, 0},
        {{100, 0, 9, -9, 8, -8, 0, 0}, 2}, // 8 is quiet enough
        {{0, 0, 0, -9, 0, 0}, 2},          // the right channel counts too
        {{0, 0, 0, 0, 0, 0, 0, 0, -20, 3}, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MusicRender::RingOutFrames(c.pcm.data(), c.pcm.size() / 2, 8), c.frames);
}

TEST(LoopFile, TheJumpLandsOnAContinuousSignal)
{
    // Two passes of 1000 frames: a slow tone, and in the second pass a decaying ring-out on top and
    // a faster wobble, as the synthesiser's effects never repeat exactly; at the loop end the
    // wobble is at its height, so a plain jump would step far.
    const std::size_t period = 1000, start = 300, fade = 100, margin = 50;
    std::vector<std::int16_t> looping;
    for (std::size_t u = 0; u < period + start; ++u) {
        const double t = double(u % period);
        double v = 8000 * std::sin(0.01 * t);
        if (u >= period)
            v += 3000 * std::exp(-t / 40.0) + 1000 * std::cos(0.41 * (t - double(start - 1)));
        looping.push_back(std::int16_t(v));
        looping.push_back(std::int16_t(-v));
    }
    int ownStep = 0; // within either pass
    for (std::size_t i = 2; i < looping.size(); ++i)
        if (i / 2 != period)
            ownStep = std::max(ownStep, std::abs(looping[i] - looping[i - 2]));
    const MusicRender::LoopFile file = MusicRender::MakeLoopFile(looping.data(), period, start, fade, margin);
    ASSERT_EQ(file.loopStart, start);
    ASSERT_EQ(file.loopEnd, start + period);
    ASSERT_EQ(file.pcm.size(), 2 * (file.loopEnd + margin));
    // Up to the fade: the game's sound, untouched.
    for (std::size_t i = 0; i < 2 * (file.loopEnd - fade); ++i)
        ASSERT_EQ(file.pcm[i], looping[i]) << i / 2;
    // Played in a loop, no step in the fade or at the jump is larger than the signal's own steps.
    auto played = [&](std::size_t i) { return file.pcm[i < 2 * file.loopEnd ? i : i - 2 * period]; };
    for (std::size_t i = 2 * (file.loopEnd - fade); i < 2 * (file.loopEnd + 10); ++i)
        EXPECT_LE(std::abs(played(i) - played(i - 2)), ownStep) << "frame " << i / 2;
    // After the loop end the file goes on as the loop does.
    for (std::size_t k = 0; k < 2 * margin; ++k)
        ASSERT_EQ(file.pcm[2 * file.loopEnd + k], file.pcm[2 * start + k]);
}

} // namespace
