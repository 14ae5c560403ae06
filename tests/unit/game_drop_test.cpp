/*
 * Drives falling drops, and the Santa who launches them, with scripted random answers, then
 * compares fields, draw limits and traced backend calls. Positions and speeds are fixed-point, 256
 * units to a pixel, so expected places are written as px << 8. The fixture links the drop pool to
 * an effect pool and to the player's weapons, where bursts, crashes and attack boxes turn up. Most
 * tests step a single drop with Update; the one that depends on the per-frame counters goes
 * through UpdateAll, which restarts them.
 */
#include "game/drop.h"

#include "game/effect.h"
#include "game/player.h"
#include "game/santa.h"
#include "game/weapon.h"
#include "game_fixture.h"

namespace {

using namespace GameTest;
using Game::DropObj;

class DropTest : public PlayTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because it installs the scripted backend that the draw queue
        // and the trace belong to.
        PlayTest::SetUp();
        drops = std::make_unique<Game::DropPool>(Game::NormalField);
        drops->Link(&effects, &player.weapons);
    }

    // A drop sinking slowly at 300 px, as after the start of its slow descent.
    DropObj& Sinking(bool talking)
    {
        DropObj& d = drops->objects[0];
        d.Init();
        d.x = 200 << 8;
        d.y = 300 << 8;
        d.vx = 101;
        d.vy = 50;
        d.age = 100;
        // Free fall draws no random action, so it is switched off here to make the next Update
        // choose one.
        d.freeFall = false;
        d.maxFallSpeed = d.slowFallSpeed = 256;
        d.talking = talking;
        d.value = talking ? 200 : 100;
        return d;
    }

    int LiveEffects(int kind) const
    {
        int n = 0;
        for (const Game::EffectObj& e : effects.objects)
            n += e.active && e.kind == kind;
        return n;
    }

    // Members are destroyed in reverse order, so declaring the drop pool last lets the two pools
    // whose addresses Link received outlive it.
    Game::Player player{Game::NormalField};
    Game::EffectPool effects{Game::NormalField};
    std::unique_ptr<Game::DropPool> drops;
};

TEST_F(DropTest, LaunchDrawsItsTraitsInOrder)
{
    struct Case {
        bool santaFacingLeft;
        std::vector<int> answers;
        std::vector<int> draws;
        int x, vx, vy, slowStartAge, slowFallSpeed;
        bool talking;
        int talkCell, value;
    };
    // Santa stands at 400 px, so a drop starts at 384 or 416. The first row gives vx 1000 - 768 =
    // 232, vy -(500 + 256) = -756, slow descent from age 45 + 30 = 75 and its speed 100 + 96 =
    // 196. The fifth draw decides on talking: 0 means yes, and only then is a sixth draw made for
    // the talk cell. The second row uses the extremes, which shows that a draw may equal its
    // limit.
    const Case cases[] = {
        {false, {1000, 500, 45, 100, 3}, {1536, 1536, 90, 256, 8}, 384, 232, -756, 75, 196, false, 0, 100},
        {true, {0, 1536, 90, 256, 0, 31}, {1536, 1536, 90, 256, 8, 31}, 416, -768, -1792, 120, 352, true, 31, 200},
    };
    for (const Case& c : cases) {
        Game::Santa santa{Game::NormalField};
        santa.facingLeft = c.santaFacingLeft;
        backend->answers.assign(c.answers.begin(), c.answers.end());
        backend->draws.clear();
        drops->objects[0].active = false;
        const int launched = drops->launchCount;
        // The 0 means success and is not a slot number; filling the pool returns it for 128
        // launches in a row.
        ASSERT_EQ(drops->Spawn(santa), 0);
        const DropObj& d = drops->objects[0];
        // The order matters as much as the limits, since an extra or swapped draw would hand the
        // scripted answers to the wrong traits.
        EXPECT_EQ(backend->draws, c.draws);
        EXPECT_EQ(drops->launchCount, launched + 1);
        EXPECT_EQ(d.x, c.x << 8) << "16 px behind Santa";
        EXPECT_EQ(d.y, 58 << 8);
        EXPECT_EQ(d.vx, c.vx);
        EXPECT_EQ(d.vy, c.vy);
        EXPECT_EQ(d.slowStartAge, c.slowStartAge);
        EXPECT_EQ(d.slowFallSpeed, c.slowFallSpeed);
        EXPECT_EQ(d.talking, c.talking);
        EXPECT_EQ(d.talkCell, c.talkCell);
        EXPECT_EQ(d.value, c.value);
        EXPECT_TRUE(d.freeFall);
        EXPECT_EQ(d.alpha, 255);
    }
}

TEST_F(DropTest, FullPoolLaunchesNothing)
{
    Game::Santa santa{Game::NormalField};
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ(drops->Spawn(santa), 0);
    EXPECT_EQ(drops->Spawn(santa), -1);
    EXPECT_EQ(drops->launchCount, 128);
    // Freeing a slot in the middle shows that Spawn reuses whichever slot is inactive, not just
    // the ends of the pool.
    drops->objects[77].active = false;
    EXPECT_EQ(drops->Spawn(santa), 0);
    EXPECT_TRUE(drops->objects[77].active);
}

TEST_F(DropTest, SlowDescentBeginsOnlyWhenFallingAtItsAge)
{
    DropObj& d = drops->objects[0];
    d.Init();
    d.x = 200 << 8;
    d.vx = -301;
    d.vy = 10;
    d.age = d.slowStartAge = 30;
    d.slowFallSpeed = 160;
    d.Update();
    EXPECT_FALSE(d.freeFall);
    // Halving rounds toward zero: -301 / 2 is -150, where a right shift would give -151.
    EXPECT_EQ(d.vx, -150);
    // The start of the slow descent replaces the old speed by a small upward kick of -128, and the
    // same frame then adds gravity of 32.
    EXPECT_EQ(d.vy, -128 + 32);
    EXPECT_EQ(d.maxFallSpeed, 160);

    // Still rising at that age: it never slows, and crashes harmlessly.
    d.Init();
    d.x = 200 << 8;
    d.vy = -10;
    d.age = d.slowStartAge = 30;
    // Gravity soon turns the rise into a fall, so running to the end shows that falling at a later
    // age does not start the slow descent.
    while (d.active)
        d.Update();
    EXPECT_TRUE(d.freeFall);
    EXPECT_EQ(drops->burstsThisFrame, 0);
    EXPECT_EQ(LiveEffects(Game::EffectCrash), 1);
    EXPECT_EQ(effects.objects[0].x, 200 << 8);
    EXPECT_EQ(effects.objects[0].y, 574 << 8);
    EXPECT_EQ(TraceOf("StartSound"), std::vector<std::string>{"StartSound tm2_hit002.wav PlayBack 1"});
    // The draws were last cleared in SetUp, so this also covers the frame above in which the slow
    // descent began.
    EXPECT_TRUE(backend->draws.empty()) << "no random actions in free fall";
}

// Each action of the slow descent, by the random number drawn, for a plain and a talking drop.
TEST_F(DropTest, RandomActionsAndValues)
{
    // Letting go, hopping and attacking each add half the starting value: 100 becomes 150, 200
    // becomes 300. A draw above 1800 drifts by a second draw minus 128, so 200 adds 72 and 0 takes
    // off 128. Gravity of 32 is added in the action's own frame, and letting go also halves vx
    // from 101 to 50.
    struct Case {
        bool talking;
        std::vector<int> answers; // the action, then the drift's own draw
        int yPixel;
        int value, vx, vy;
        bool freeFall;
        int attackTimer, attackBoxes;
    };
    // clang-format off
    const Case cases[] = {
        {false, {0}, 300, 150, 50, 50 + 32, true, 0, 0},         // let go
        {true, {0}, 300, 300, 50, 50 + 32, true, 0, 0},
        {false, {1}, 300, 150, 101, -1024 + 32, false, 0, 0},    // hop
        {true, {1}, 300, 300, 101, -1024 + 32, false, 0, 0},
        {false, {2}, 300, 150, 101, 50 + 32, false, 31, 1},      // attack
        {true, {2}, 300, 300, 101, 50 + 32, false, 31, 1},
        {false, {2}, 30, 100, 101, 50 + 32, false, 0, 0},        // too close to the top: nothing
        {false, {1801, 200}, 300, 100, 101 + 72, 50 + 32, false, 0, 0}, // drift
        {false, {2000, 0}, 300, 100, 101 - 128, 50 + 32, false, 0, 0},
        {false, {1800}, 300, 100, 101, 50 + 32, false, 0, 0},    // nothing
        {false, {3}, 300, 100, 101, 50 + 32, false, 0, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Emptying the weapons makes slot 0 show this case's attack box and not one left by an
        // earlier case.
        player.weapons.Clear();
        DropObj& d = Sinking(c.talking);
        d.y = c.yPixel << 8;
        backend->answers.assign(c.answers.begin(), c.answers.end());
        backend->draws.clear();
        d.Update();
        // Equal sizes prove that the drift alone makes a second draw.
        EXPECT_EQ(backend->draws.size(), c.answers.size()) << "r " << c.answers[0];
        EXPECT_EQ(d.value, c.value) << "r " << c.answers[0] << " talking " << c.talking;
        EXPECT_EQ(d.vx, c.vx) << "r " << c.answers[0];
        EXPECT_EQ(d.vy, c.vy) << "r " << c.answers[0];
        EXPECT_EQ(d.freeFall, c.freeFall) << "r " << c.answers[0];
        EXPECT_EQ(d.attackTimer, c.attackTimer) << "r " << c.answers[0];
        EXPECT_EQ(player.weapons.objects[0].active, c.attackBoxes == 1) << "r " << c.answers[0];
    }
}

TEST_F(DropTest, LetGoRaisesTheFallLimitFivefold)
{
    DropObj& d = Sinking(false);
    backend->answers = {0};
    d.Update();
    EXPECT_EQ(d.maxFallSpeed, 1280);
}

TEST_F(DropTest, AttackFreezesForItsTimerEvenWhenNoBoxFits)
{
    for (int i = 0; i < 5; ++i)
        player.weapons.Spawn(Game::WeaponLob, &player); // the pool at its limit
    DropObj& d = Sinking(false);
    backend->answers = {2};
    d.Update();
    EXPECT_EQ(d.attackTimer, 31);
    EXPECT_EQ(d.value, 150);
    EXPECT_FALSE(player.weapons.objects[5].active);
    // The place is taken after the action's frame because that frame still moves the drop; the
    // freeze holds from the next Update on.
    const std::int32_t x = d.x, y = d.y;
    backend->draws.clear();
    for (int frame = 1; frame <= 31; ++frame)
        d.Update();
    EXPECT_EQ(d.x, x);
    EXPECT_EQ(d.y, y);
    EXPECT_EQ(d.attackTimer, 0);
    EXPECT_TRUE(backend->draws.empty()) << "nothing is chosen while attacking";
}

// A drop that settles while sinking lies on the floor fading and bursts in its 32nd frame there.
TEST_F(DropTest, LyingDropBurstsInItsThirtySecondFrameOnTheFloor)
{
    DropObj& d = Sinking(false);
    // The drop starts 200 units into row 574, so adding its speed of at least 100 passes 256 and
    // crosses the floor in the first frame. The answer 1000 picks no action that could lift it
    // again.
    d.y = (574 << 8) + 200;
    d.vy = 100;
    backend->answers = {1000};
    for (int frame = 1; frame <= 32; ++frame) {
        drops->UpdateAll();
        EXPECT_TRUE(d.grounded);
        EXPECT_EQ(d.active, frame < 32) << "floor frame " << frame;
        EXPECT_EQ(drops->burstsThisFrame, frame == 32 ? 1 : 0);
        if (frame < 32) {
            // Alpha runs from 251 in the first floor frame to 131 in the 31st. The bursting frame
            // sets it straight to 0 instead of taking the next step to 127.
            EXPECT_EQ(d.alpha, 255 - 4 * frame);
        }
    }
    EXPECT_EQ(backend->draws, std::vector<int>{2000}) << "one action draw before landing, none on the floor";
    EXPECT_EQ(d.alpha, 0);
    EXPECT_EQ(LiveEffects(Game::EffectBurst), 1);
    // The burst starts on a whole pixel, so the fraction the drop gathered while sliding is masked
    // off.
    EXPECT_EQ(effects.objects[0].x, d.x & ~0xFF);
    EXPECT_EQ(effects.objects[0].y, 574 << 8);
    EXPECT_EQ(TraceOf("StartSound"), std::vector<std::string>{"StartSound crash26.wav PlayBack 1"});
    drops->UpdateAll();
    EXPECT_EQ(drops->burstsThisFrame, 0) << "the counters start again each frame";
}

TEST_F(DropTest, LyingDropSlidesAndBouncesOffTheWalls)
{
    DropObj& d = Sinking(false);
    d.grounded = true;
    d.y = 574 << 8;
    d.x = (464 << 8) | 0x10; // right limit 480 - 15 = 465
    d.vx = 512;
    d.Update();
    // The step of 512 would reach pixel 466; the wall puts back only the pixel part, so the
    // fraction 0x10 survives while vx changes sign.
    EXPECT_EQ(d.x, (465 << 8) | 0x10);
    EXPECT_EQ(d.vx, -512);
}

TEST_F(DropTest, DrawCalls)
{
    // Screen places add the field offset (160, 2) and centre the picture 16 px above the foot
    // line: x 200 gives 360, y 300 gives 300 + 2 - 16 = 286. A drop above the field gets a marker
    // at the top edge instead. In the air the blend is 32 times the age without a cap, so 9 gives
    // 288 and 60 gives 1920. The speech picture sits 16 px right of and 32 px above the drop.
    struct Case {
        int yPixel;
        bool grounded, freeFall, facingLeft, talking;
        int vy, age, attackTimer, frameCount;
        std::vector<std::string> lines;
    };
    // clang-format off
    const Case cases[] = {
        {-1, false, true, false, false, 0, 40, 0, 0,
         {"SetBrightness 255 255 255", "SetBlendMode BlendAlpha 128",
          "DrawImageRotated 360 18 1.000000 0.000000 dropmark#0 1 0"}},
        {300, false, true, true, false, 0, 9, 0, 8,
         {"SetBrightness 255 255 255", "SetBlendMode BlendAlpha 288",
          "DrawImageRotated 360 286 1.000000 -2.000000 mimi#15 1 1"}},
        {300, false, false, false, true, -1, 60, 5, 0,
         {"SetBrightness 255 255 255", "SetBlendMode BlendAdd 192",
          "DrawImageRotated 360 286 1.000000 60.000000 circle2#0 1 0", "SetBlendMode BlendAlpha 1920",
          "DrawImageRotated 360 286 1.000000 0.000000 mimi#12 1 0", "SetBlendMode BlendAlpha 224",
          "DrawImageRotated 376 254 1.000000 0.000000 talk#5 1 0"}},
        {574, true, false, false, false, 0, 60, 0, 0,
         {"SetBrightness 255 255 255", "SetBlendMode BlendAlpha 135",
          "DrawImageRotated 360 560 1.000000 0.000000 mimi#21 1 0"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        DropObj d;
        d.Init();
        d.x = 200 << 8;
        d.y = c.yPixel << 8;
        d.grounded = c.grounded;
        d.freeFall = c.freeFall;
        d.facingLeft = c.facingLeft;
        d.talking = c.talking;
        d.talkCell = 5;
        d.vy = c.vy;
        d.age = c.age;
        // This value shows up in the grounded case alone, since the airborne blends do not come
        // from alpha.
        d.alpha = 135;
        d.attackTimer = c.attackTimer;
        Framework::app->frameCount = c.frameCount;
        ClearTrace();
        d.Draw();
        EXPECT_EQ(Trace(), c.lines) << "y " << c.yPixel;
    }
}

TEST_F(DropTest, SantaGlidesBetweenItsLimits)
{
    struct Case {
        bool small;
        int firstX; // after the first Update
        bool turnsAtOnce;
    };
    // From 400 px the first step reaches 402 on the normal field. On the small one 400 lies past
    // the right limit 320 - 64 = 256, so he is clamped there and turned at once.
    for (const Case c : {Case{false, 402, false}, Case{true, 256, true}}) {
        const Game::PlayField& field = Game::FieldFor(c.small);
        Game::Santa santa(field);
        santa.Update();
        EXPECT_EQ(santa.x >> 8, c.firstX);
        EXPECT_EQ(santa.facingLeft, c.turnsAtOnce);
        // The loop compares facing only from the second Update on, so a turn in the first one has
        // to be counted here.
        int turns = c.turnsAtOnce ? 1 : 0;
        int minX = santa.x >> 8, maxX = santa.x >> 8;
        for (int i = 0; i < 1000; ++i) {
            const bool wasLeft = santa.facingLeft;
            santa.Update();
            turns += santa.facingLeft != wasLeft;
            minX = std::min(minX, santa.x >> 8);
            maxX = std::max(maxX, santa.x >> 8);
        }
        EXPECT_EQ(minX, 64);
        EXPECT_EQ(maxX, field.width - 64);
        EXPECT_GT(turns, 2);
    }
}

TEST_F(DropTest, SantaBobsThroughHisCells)
{
    struct Case {
        int frameCount;
        const char* line;
    };
    // Over 64 frames the cells run up to 3 and back down to 0 while he rises from y 44 to 36 and
    // sinks again. The x is his 400 px plus the field offset of 160.
    const Case cases[] = {
        {0, "DrawImageRotated 560 44 2.000000 0.000000 kaede#0 1 0"},
        {8, "DrawImageRotated 560 42 2.000000 0.000000 kaede#1 1 0"},
        {27, "DrawImageRotated 560 36 2.000000 0.000000 kaede#3 1 0"},
        {43, "DrawImageRotated 560 38 2.000000 0.000000 kaede#2 1 0"},
        {63, "DrawImageRotated 560 44 2.000000 0.000000 kaede#0 1 0"},
    };
    Game::Santa santa{Game::NormalField};
    for (const Case& c : cases) {
        Framework::app->frameCount = c.frameCount;
        ClearTrace();
        santa.Draw();
        EXPECT_EQ(Trace(), std::vector<std::string>{c.line}) << "frame " << c.frameCount;
    }
}

} // namespace
