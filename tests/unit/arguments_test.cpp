// The rules every backend applies to the game's arguments (platform/arguments.h).
#include "platform/arguments.h"

#include <climits>
#include <gtest/gtest.h>

namespace {

using Platform::BaseName;
using Platform::CellRequestValid;
using Platform::CellsFit;
using Platform::MixerVolume;

// These tests fix the argument rules as tables of inputs and expected answers, one table or list
// of checks per helper. The cell rule needs a count equal to across times down, positive
// dimensions and a handle array that exists. The remaining tests cover whether cells fit a
// picture, how volumes scale and how a path becomes a name. They share no state, so they run in
// any order.
TEST(Arguments, ACellRequestNamesEveryCellOfItsSheet)
{
    int handles[4];
    struct Case {
        int count, across, down, width, height;
        const int* handles;
        bool valid;
    } cases[] = {
        {4, 2, 2, 16, 16, handles, true},
        {1, 1, 1, 1, 1, handles, true},
        {3, 2, 2, 16, 16, handles, false}, // fewer cells than the sheet has
        {5, 2, 2, 16, 16, handles, false}, // more
        {0, 0, 0, 16, 16, handles, false},
        {4, -2, -2, 16, 16, handles, false},
        {4, 2, 2, 0, 16, handles, false},
        {4, 2, 2, 16, -1, handles, false},
        {4, 2, 2, 16, 16, nullptr, false},
        {0, 65536, 65536, 1, 1, handles, false}, // across x down overflows an int to 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(CellRequestValid(c.count, c.across, c.down, c.width, c.height, c.handles), c.valid)
            << c.count << " cells, " << c.across << "x" << c.down << " of " << c.width << "x" << c.height;
}

TEST(Arguments, CellsFitInThePicture)
{
    // Four cells of 32 across need exactly 128 pixels, and two of 16 down need 32; the failing
    // cases below fall one short in one direction.
    EXPECT_TRUE(CellsFit(4, 2, 32, 16, 128, 32));
    EXPECT_TRUE(CellsFit(4, 2, 32, 16, 130, 40)) << "a picture may be larger than its cells";
    EXPECT_FALSE(CellsFit(4, 2, 32, 16, 127, 32));
    EXPECT_FALSE(CellsFit(4, 2, 32, 16, 128, 31));
    EXPECT_FALSE(CellsFit(65536, 1, 65536, 1, 1024, 1024)) << "a product past INT_MAX does not wrap round";
}

// 0 .. 255 in the mixer's 128 steps, rounded down, out-of-range volumes clamped.
TEST(Arguments, VolumesInTheMixersSteps)
{
    // The results match volume * 128 / 255 in whole numbers: 254 gives 32512 / 255 = 127, and only
    // 255 reaches 128.
    const struct {
        int volume, steps;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {128, 64}, {254, 127}, {255, 128}, {-5, 0}, {300, 128}, {INT_MIN, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(MixerVolume(c.volume), c.steps) << "volume " << c.volume;
}

TEST(Arguments, BaseNameDropsFolderAndExtension)
{
    // Only the last dot after the last slash starts an extension, so the dot in folder "a.b"
    // leaves "c" whole.
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"Resource/sound/kiyosi_l.mid", "kiyosi_l"},
        {"logo.bmp", "logo"},
        {"Resource/image/logo", "logo"},
        {"a.b/c", "c"},
        {"a/b.tar.gz", "b.tar"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BaseName(c.path), c.name) << c.path;
}

} // namespace
