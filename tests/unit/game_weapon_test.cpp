#include "game/weapon.h"

#include <cmath>

#include "game/player.h"
#include "game_fixture.h"

namespace {

using namespace GameTest;
using Game::WeaponObj;
using Game::WeaponPool;

class WeaponTest : public PlayTest {
protected:
    // Character 0 standing still on the floor in the middle of the field, its weapon at rest.
    void StartHolder()
    {
        player.character = 0;
        player.Init();
        for (int i = 0; i < 120; ++i)
            Step(0);
        ASSERT_TRUE(player.grounded);
        ASSERT_EQ(Held().swingPhase, 0.0);
    }

    void Step(int bits)
    {
        Buttons(bits);
        player.Update();
    }

    WeaponObj& Held() { return player.weapons.objects[0]; }

    // A thrown weapon of the given kind from an owner standing at (x, y) px, moving at vx.
    WeaponObj& Throw(int kind, int x, int y, int vx, bool facingLeft)
    {
        player.x = x << 8;
        player.y = y << 8;
        player.vx = vx;
        player.facingLeft = facingLeft;
        player.weapons.Spawn(kind, &player);
        return player.weapons.objects[0];
    }

    Game::Player player{Game::NormalField};
};

// Ground swing: +0.3 a frame, clamped at 2.7052625 in the 10th frame, back at rest 14 frames later.
// Air swing: +0.4 a frame, one full turn in 16 frames, then at rest at once.
TEST_F(WeaponTest, SwingPhases)
{
    struct Case {
        bool fromFloor;
        int swingFrames;  // frames with swinging set, the press frame included
        double topPhase;  // phase in the frame the swing ends
        int returnFrames; // frames from the end of the swing to rest
    };
    for (const Case c : {Case{true, 9, 2.7052625, 14}, Case{false, 15, 0.0, 0}}) {
        StartHolder();
        if (!c.fromFloor) {
            Step(UpBit);
            Step(0);
        }
        Step(Button2Bit);
        EXPECT_EQ(TraceOf("StartSound swing32.wav PlayBack 1").size(), 1u);
        EXPECT_EQ(Held().grounded, c.fromFloor);
        EXPECT_NEAR(Held().swingPhase, c.fromFloor ? 0.3 : 0.4, 1e-9);
        int frames = 1;
        while (Held().swinging) {
            Step(0);
            ++frames;
        }
        EXPECT_EQ(frames, c.swingFrames + 1) << "floor " << c.fromFloor;
        EXPECT_EQ(Held().swingPhase, c.topPhase);
        int back = 0;
        while (Held().swingPhase > 0.0) {
            Step(back % 2 ? Button2Bit : 0); // presses while returning are ignored
            ++back;
            EXPECT_FALSE(Held().swinging);
        }
        EXPECT_EQ(back, c.returnFrames) << "floor " << c.fromFloor;
        Step(0);
        Step(Button2Bit); // at rest: the next press swings again
        EXPECT_TRUE(Held().swinging);
        player.Die();
        player.weapons.Clear();
        ClearTrace();
    }
}

// Hit-box offsets on the arc: up and behind the grip at rest, ahead and low at the end of a
// ground swing, where the reach has grown to 48 + 8 x 2.7052625 px.
TEST_F(WeaponTest, HitBoxOffsetOnTheArc)
{
    struct Case {
        bool facingLeft, groundSwing;
        double phase;
        int offsetX, offsetY;
    };
    // clang-format off
    const Case cases[] = {
        {false, false, 0.0, -33, -33},
        {true, false, 0.0, 33, -33},
        {false, true, 2.7052625, 65, 23},
        {true, true, 2.7052625, -65, 23},
        {false, false, 3.2, 31, 35},
    };
    // clang-format on
    for (const Case& c : cases) {
        StartHolder();
        WeaponObj& held = Held();
        // Owner and weapon in the same place: the weapon faces as its owner does.
        player.facingLeft = c.facingLeft;
        player.vx = 0;
        held.x = player.x;
        held.y = player.y - 8192;
        held.grounded = c.groundSwing;
        held.swinging = c.groundSwing;
        // One frame back from the wanted phase, so that the Update steps onto it.
        held.swingPhase = c.phase - (c.groundSwing ? 0.3 : c.phase > 0 ? 0.4 : -0.2);
        if (!c.groundSwing && c.phase > 0)
            held.swinging = true;
        Buttons(0);
        held.Update();
        EXPECT_NEAR(held.swingPhase, c.phase, 1e-9);
        EXPECT_EQ(held.hitOffsetX, c.offsetX) << "left " << c.facingLeft << " phase " << c.phase;
        EXPECT_EQ(held.hitOffsetY, c.offsetY) << "left " << c.facingLeft << " phase " << c.phase;
    }
}

TEST_F(WeaponTest, HeldWeaponTrailsItsOwner)
{
    StartHolder();
    const std::int32_t restX = Held().x;
    player.x += 10 * 256;
    Buttons(0);
    Held().Update();
    EXPECT_EQ(Held().x, restX + 896);
    EXPECT_TRUE(Held().facingLeft == false);
    player.x = Held().x - 100;
    Held().Update();
    EXPECT_EQ(Held().x, player.x) << "within a step it snaps to the target";
    EXPECT_EQ(Held().y, player.y - 8192);
}

TEST_F(WeaponTest, ThrownWeaponStart)
{
    struct Case {
        int kind;
        bool facingLeft;
        int ownerVx;
        int x, y, vx, vy, width, height, lifetime;
        bool piercing;
    };
    // clang-format off
    const Case cases[] = {
        {Game::WeaponStraight, false, 1000, (200 << 8) + 4096, (500 << 8) - 16384, 500 + 512, -512, 24, 24, 300, false},
        {Game::WeaponStraight, true, -1000, (200 << 8) - 4096, (500 << 8) - 16384, -500 - 512, -512, 24, 24, 300, false},
        {Game::WeaponLob, true, -1001, (200 << 8) - 4096, (500 << 8) - 16384, -250, -1024, 24, 24, 300, false},
        {Game::WeaponAttackBox, false, 300, (200 << 8) + 12800, (500 << 8) - 6144, 0, 0, 64, 16, 32, true},
        {Game::WeaponAttackBox, true, 300, (200 << 8) - 12800, (500 << 8) - 6144, 0, 0, 64, 16, 32, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        player.weapons.Clear();
        ClearTrace();
        const WeaponObj& w = Throw(c.kind, 200, 500, c.ownerVx, c.facingLeft);
        EXPECT_TRUE(w.active);
        EXPECT_EQ(w.x, c.x) << "kind " << c.kind;
        EXPECT_EQ(w.y, c.y) << "kind " << c.kind;
        EXPECT_EQ(w.vx, c.vx) << "kind " << c.kind;
        EXPECT_EQ(w.vy, c.vy) << "kind " << c.kind;
        EXPECT_EQ(w.width, c.width);
        EXPECT_EQ(w.height, c.height);
        EXPECT_EQ(w.lifetime, c.lifetime);
        EXPECT_EQ(w.piercing, c.piercing);
        EXPECT_EQ(w.facingLeft, c.facingLeft);
        EXPECT_EQ(TraceOf("StartSound swing32.wav").size(), c.kind == Game::WeaponAttackBox ? 0u : 1u);
    }
}

// A straight throw bounces off a side wall with its fraction kept and its speed reversed, and
// ends on leaving the top of the field.
TEST_F(WeaponTest, StraightThrowBouncesAndLeavesTheTop)
{
    WeaponObj& w = Throw(Game::WeaponStraight, 200, 500, 0, false);
    w.x = (467 << 8) | 0x21; // right limit 480 - 12 = 468
    w.vx = 512;
    Buttons(0);
    player.weapons.Update();
    EXPECT_EQ(w.x, (468 << 8) | 0x21);
    EXPECT_EQ(w.vx, -512);
    EXPECT_TRUE(w.facingLeft);
    EXPECT_EQ(w.hitOffsetY, -16);
    int frames = 1;
    while (w.active) {
        player.weapons.Update();
        ++frames;
    }
    // From 436 px up at 2 px a frame, the pixel row goes below 0 in the 219th Update.
    EXPECT_EQ(frames, 219);
    EXPECT_EQ(player.weapons.activeCount, 0);
}

TEST_F(WeaponTest, ThrowEndsAfter300Updates)
{
    WeaponObj& w = Throw(Game::WeaponStraight, 200, 500, 0, false);
    for (int frame = 1; frame <= 300; ++frame) {
        w.y = 300 << 8; // hold it in the field
        player.weapons.Update();
        EXPECT_EQ(w.active, frame < 300) << "update " << frame;
    }
}

// A lob bounces once off the floor with a random kick, then falls through it and ends below the screen.
TEST_F(WeaponTest, LobBouncesOnceThenFallsOut)
{
    WeaponObj& w = Throw(Game::WeaponLob, 100, 574, 400, false);
    ASSERT_EQ(w.vx, 100);
    backend->answers = {200};
    int frames = 0;
    while (!w.grounded) {
        player.weapons.Update();
        ++frames;
    }
    EXPECT_EQ(backend->draws, std::vector<int>{256});
    EXPECT_EQ(w.vx, (200 + 100 - 128) * 2);
    EXPECT_EQ(w.vy, -768);
    EXPECT_EQ(w.y >> 8, 574);
    while (w.active) {
        player.weapons.Update();
        ASSERT_LT(++frames, 300);
        if (w.active) {
            EXPECT_LE((w.y >> 8) - 24, 600);
        }
    }
    EXPECT_GT((w.y >> 8) - 24, 600);
    EXPECT_EQ(backend->draws.size(), 1u) << "no second floor contact";
}

TEST_F(WeaponTest, PoolCountsAtMostFiveAndRefusesAtTheLimit)
{
    WeaponPool& pool = player.weapons;
    for (int i = 0; i < 5; ++i)
        pool.Spawn(Game::WeaponLob, &player);
    EXPECT_EQ(pool.activeCount, 5);
    pool.Spawn(Game::WeaponStraight, &player);
    pool.Spawn(Game::WeaponAttackBox, &player);
    EXPECT_FALSE(pool.objects[5].active) << "nothing starts at the limit, attack boxes included";
    pool.Remove(2);
    EXPECT_EQ(pool.activeCount, 4);
    pool.Spawn(Game::WeaponAttackBox, &player);
    EXPECT_EQ(pool.objects[2].kind, Game::WeaponAttackBox) << "lowest free slot";
    EXPECT_EQ(pool.activeCount, 4) << "attack boxes are not counted";
    pool.Spawn(Game::WeaponAttackBox, &player);
    pool.Spawn(Game::WeaponStraight, &player);
    EXPECT_EQ(pool.activeCount, 5) << "live attack boxes never block throws";
    pool.Clear();
    EXPECT_EQ(pool.activeCount, 0);
    for (const WeaponObj& w : pool.objects)
        EXPECT_FALSE(w.active);
    pool.Remove(0);
    pool.Remove(-1);
    pool.Remove(10);
    EXPECT_EQ(pool.activeCount, 0) << "never below 0";
}

TEST_F(WeaponTest, AttackBoxStandsStillFor32Updates)
{
    WeaponObj& w = Throw(Game::WeaponAttackBox, 200, 300, 0, false);
    const std::int32_t x = w.x, y = w.y;
    for (int frame = 1; frame <= 32; ++frame) {
        player.weapons.Update();
        EXPECT_EQ(w.active, frame < 32) << "update " << frame;
    }
    EXPECT_EQ(w.x, x);
    EXPECT_EQ(w.y, y);
    EXPECT_EQ(w.hitOffsetY, 8);
}

TEST_F(WeaponTest, DrawCalls)
{
    struct Case {
        int kind;
        int age;
        int vy;
        bool facingLeft, grounded;
        std::vector<std::string> lines;
    };
    // clang-format off
    const Case cases[] = {
        {Game::WeaponStraight, 9, 0, true, false,
         {"DrawImageRotated 360 286 1.000000 -2.000000 weapon2#1 1 1"}},
        {Game::WeaponLob, 8, -300, false, false, {"DrawImageRotated 360 286 1.000000 0.000000 weapon3#1 1 0"}},
        {Game::WeaponLob, 17, 300, false, true, {"DrawImageRotated 360 286 1.000000 4.000000 weapon3#4 1 0"}},
        {Game::WeaponLob, 0, 0, false, false, {"DrawImageRotated 360 286 1.000000 0.000000 weapon3#2 1 0"}},
        {Game::WeaponAttackBox, 35, 0, false, false,
         {"SetBlendMode BlendAdd 255", "DrawImageRotated 360 286 1.000000 0.000000 weapon4#1 1 0",
          "SetBlendMode BlendNone 255"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        WeaponObj w;
        w.kind = c.kind;
        w.owner = &player;
        w.active = true;
        w.x = 200 << 8;
        w.y = 300 << 8;
        w.age = c.age;
        w.vy = c.vy;
        w.facingLeft = c.facingLeft;
        w.grounded = c.grounded;
        ClearTrace();
        w.Draw();
        EXPECT_EQ(Trace(), c.lines) << "kind " << c.kind;
    }
}

// The held weapon turns about its lower-right corner, pushed out along the diagonal in a ground swing.
TEST_F(WeaponTest, HeldWeaponDrawCall)
{
    WeaponObj w;
    w.kind = Game::WeaponHeld;
    w.active = true;
    w.x = 200 << 8;
    w.y = 300 << 8;
    w.grounded = true;
    w.swingPhase = 1.5;
    w.angle = 1.5 + 0.7853975;
    ClearTrace();
    w.Draw();
    EXPECT_EQ(Trace(), std::vector<std::string>{"DrawImageRotatedAt 360 302 76 76 1.000000 1.500000 weapon1#0 1 0"});
}

} // namespace
