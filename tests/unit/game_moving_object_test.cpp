/*
 * Checks the fixed-point rules that moving objects share: the two field sizes, clamping at the
 * walls, landing on the floor and turning units into pixels. A position holds the pixel in its
 * upper bits and a fraction in the low byte, and corrections replace the pixel while keeping the
 * fraction.
 */
#include <gtest/gtest.h>

#include "game/moving_object.h"

namespace {

// A bare moving object with the shared rules opened up.
class Probe : public Game::MovingObject {
public:
    // The overrides do nothing, so a change seen in a test comes from the wall and floor rules
    // alone.
    int Init() override { return 0; }
    int Update() override { return 0; }
    int Draw() override { return 0; }
    using MovingObject::ApplyFloor;
    using MovingObject::ApplyWalls;
};

TEST(PlayField, BothScreenSizes)
{
    const Game::PlayField& small = Game::FieldFor(true);
    EXPECT_EQ(small.width, 320);
    EXPECT_EQ(small.bottom, 382);
    EXPECT_EQ(small.offsetX, 64);
    EXPECT_EQ(small.offsetY, 1);
    const Game::PlayField& normal = Game::FieldFor(false);
    EXPECT_EQ(normal.width, 480);
    EXPECT_EQ(normal.bottom, 574);
    EXPECT_EQ(normal.offsetX, 160);
    EXPECT_EQ(normal.offsetY, 2);
}

TEST(MovingObject, WallsClampToTheLimitKeepingTheFraction)
{
    // With width 30 the half is 15, so the centre may lie on pixels 15 to 480 - 15 = 465, both
    // included.
    struct Case {
        int width;
        std::int32_t x, expectedX;
        bool clamped;
    };
    // clang-format off
    const Case cases[] = {
        {30, (14 << 8) | 0x40, (15 << 8) | 0x40, true},   // left of the left limit
        {30, (15 << 8) | 0xFF, (15 << 8) | 0xFF, false},  // on the left limit
        {30, (465 << 8) | 0x80, (465 << 8) | 0x80, false}, // on the right limit
        {30, (466 << 8) | 0x01, (465 << 8) | 0x01, true},  // past the right limit
        {31, (14 << 8), (15 << 8), true},                  // half = 31 / 2 = 15
        {30, -1, (15 << 8) | 0xFF, true},                  // pixel -1
    };
    // clang-format on
    for (const Case& c : cases) {
        Probe probe;
        probe.width = c.width;
        probe.x = c.x;
        EXPECT_EQ(probe.ApplyWalls(), c.clamped) << "x " << c.x;
        EXPECT_EQ(probe.x, c.expectedX) << "x " << c.x;
    }
}

TEST(MovingObject, FloorPutsBackOnlyWhenThePixelRowPassesIt)
{
    Probe probe;
    // This is the last fraction still on floor row 574, so nothing may change yet.
    probe.y = (574 << 8) | 0xFF;
    probe.vy = 300;
    EXPECT_FALSE(probe.ApplyFloor());
    EXPECT_FALSE(probe.grounded);
    EXPECT_EQ(probe.vy, 300);

    probe.y = (575 << 8) | 0x2C;
    EXPECT_TRUE(probe.ApplyFloor());
    EXPECT_EQ(probe.y, (574 << 8) | 0x2C);
    EXPECT_EQ(probe.vy, 0);
    EXPECT_TRUE(probe.grounded);
}

TEST(MovingObject, PixelsRoundDown)
{
    EXPECT_EQ(Game::PixelOf(-1), -1);
    EXPECT_EQ(Game::PixelOf(-256), -1);
    EXPECT_EQ(Game::PixelOf(-257), -2);
    EXPECT_EQ(Game::PixelOf(255), 0);
    // The pixel comes from the second argument and the low byte from the first: -768 + 255 = -513,
    // which is still pixel -3.
    EXPECT_EQ(Game::SnapToPixel(-1, -3), -3 * 256 + 0xFF);
}

} // namespace
