/*
 * Checks the short effects that mark a knock-out (star), a burst (ring) and a crash (explosion).
 * Spawn places one at a pixel position in a free slot, Update advances it until it clears its own
 * active flag, and Draw turns its state into traced calls. RunToEnd records the visible frames of
 * a whole life for the tests of length, cells and fading, while the other tests step Update by
 * hand to follow speed, scale and place.
 */
#include "game/effect.h"

#include "game_fixture.h"

namespace {

using namespace GameTest;

class EffectTest : public PlayTest {
protected:
    // Runs an effect as the game scene does for one started before the effects' update (burst,
    // crash: updated, then drawn) or after it (knock-out: drawn first), and keeps each drawn frame.
    struct DrawnFrame {
        int cell;
        std::string blend;
    };
    // Reading slot 0 works for run after run because an effect that has ended frees the slot for
    // the next Spawn.
    std::vector<DrawnFrame> RunToEnd(int kind)
    {
        pool.Spawn(100, 300, kind);
        Game::EffectObj& e = pool.objects[0];
        std::vector<DrawnFrame> frames;
        bool updateFirst = kind != Game::EffectKnockOut;
        // The bound ends the loop for an effect that never stops, which then fails the frame count
        // instead of hanging the test.
        for (int guard = 0; guard < 100; ++guard) {
            if (updateFirst && e.active)
                e.Update();
            updateFirst = true;
            // Checked between Update and Draw, so the update that ends the effect adds no frame.
            if (!e.active)
                break;
            ClearTrace();
            e.Draw();
            const std::vector<std::string> blend = TraceOf("SetBlendMode");
            frames.push_back({e.cellIndex, blend.empty() ? "" : blend[0]});
        }
        return frames;
    }

    Game::EffectPool pool{Game::NormalField};
};

TEST_F(EffectTest, SpawnValuesPerKind)
{
    struct Case {
        int kind, size, vy;
    };
    for (const Case c : {Case{Game::EffectKnockOut, 128, -1024}, Case{Game::EffectBurst, 32, -512},
                         Case{Game::EffectCrash, 64, -512}}) {
        Game::EffectPool fresh{Game::NormalField};
        // Occupying slot 0 forces Spawn to search on to slot 1.
        fresh.objects[0].active = true;
        ASSERT_EQ(fresh.Spawn(-3, 574, c.kind), 0);
        const Game::EffectObj& e = fresh.objects[1];
        EXPECT_TRUE(e.active);
        EXPECT_EQ(e.x, -3 * 256);
        EXPECT_EQ(e.y, 574 * 256);
        EXPECT_EQ(e.width, c.size);
        EXPECT_EQ(e.height, c.size);
        EXPECT_EQ(e.vy, c.vy);
        EXPECT_EQ(e.scale, 0.0);
        EXPECT_EQ(e.phase, 0);
    }
}

TEST_F(EffectTest, FullPoolStartsNothing)
{
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(pool.Spawn(i, 0, Game::EffectCrash), 0);
    EXPECT_EQ(pool.Spawn(50, 50, Game::EffectKnockOut), -1);
    for (const Game::EffectObj& e : pool.objects)
        EXPECT_EQ(e.kind, Game::EffectCrash);
}

// Drawn frames: the star 33 (cells by quarters of its phase, the last one invisible), the ring 32,
// the explosion 16 (cell 0 once, cells 1-6 twice, cell 7 three times).
TEST_F(EffectTest, LifetimesCellsAndFading)
{
    const std::vector<DrawnFrame> star = RunToEnd(Game::EffectKnockOut);
    ASSERT_EQ(star.size(), 33u);
    EXPECT_EQ(star[0].blend, "SetBlendMode BlendAdd 256");
    // The cell is the phase divided by 8 and capped at 3: 7 gives 0, 8 gives 1, and 32 stays at 3.
    // The blend falls by 8 per phase, from 256 to 0.
    EXPECT_EQ(star[7].cell, 0);
    EXPECT_EQ(star[8].cell, 1);
    EXPECT_EQ(star[24].cell, 3);
    EXPECT_EQ(star[32].cell, 3);
    EXPECT_EQ(star[32].blend, "SetBlendMode BlendAdd 0");

    const std::vector<DrawnFrame> ring = RunToEnd(Game::EffectBurst);
    ASSERT_EQ(ring.size(), 32u);
    // The ring is updated before its first drawing, so it begins at 256 - 8 = 248 and has one
    // frame fewer than the star.
    EXPECT_EQ(ring[0].blend, "SetBlendMode BlendAdd 248");
    EXPECT_EQ(ring[31].blend, "SetBlendMode BlendAdd 0");

    const std::vector<DrawnFrame> explosion = RunToEnd(Game::EffectCrash);
    std::vector<int> cells;
    for (const DrawnFrame& f : explosion) {
        cells.push_back(f.cell);
        EXPECT_EQ(f.blend, "SetBlendMode BlendNone 255");
    }
    EXPECT_EQ(cells, (std::vector<int>{0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 7}));
}

TEST_F(EffectTest, StarIsInvisibleInItsFirstFrameAndRisesToAStandstill)
{
    pool.Spawn(100, 300, Game::EffectKnockOut);
    Game::EffectObj& star = pool.objects[0];
    ClearTrace();
    star.Draw();
    EXPECT_EQ(TraceOf("DrawImageRotated"),
              std::vector<std::string>{"DrawImageRotated 260 302 0.000000 0.000000 star#0 0 0"});
    for (int i = 0; i < 32; ++i)
        star.Update();
    EXPECT_EQ(star.vy, 0);
    // The scale is a geometric sum: 0.4 * 0.8 is added first and each later step is 0.8 times the
    // one before, which gives about 1.599 after 32 updates.
    EXPECT_NEAR(star.scale, 0.4 * 0.8 * (1 - std::pow(0.8, 32)) / 0.2, 1e-9);
    EXPECT_EQ(star.x, 100 << 8) << "effects never move sideways";
}

TEST_F(EffectTest, RingKeepsRisingAndExplosionStandsOnTheFloor)
{
    pool.Spawn(100, 300, Game::EffectBurst);
    Game::EffectObj& ring = pool.objects[0];
    std::int32_t lastY = ring.y;
    for (int i = 0; i < 32; ++i) {
        ring.Update();
        EXPECT_LE(ring.vy, -16);
        EXPECT_LT(ring.y, lastY);
        lastY = ring.y;
    }
    // The ring is still active after 32 updates, so the explosion lands in slot 1.
    pool.Spawn(100, 574, Game::EffectCrash);
    Game::EffectObj& explosion = pool.objects[1];
    explosion.Update();
    ClearTrace();
    explosion.Draw();
    // The centre is at 574 + 2 - 32 = 544, half the 64 px height above the floor line.
    EXPECT_EQ(TraceOf("DrawImageRotated"),
              std::vector<std::string>{"DrawImageRotated 260 544 1.000000 0.000000 bomb2#0 1 0"});
}

} // namespace
