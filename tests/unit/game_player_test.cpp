/*
 * Drives a Player frame by frame without a scene and checks its movement, throwing, defeat and
 * drawing against exact numbers. The fixture feeds button bits to the input, updates the player
 * and then advances the app's frame count, which throws and animation cells depend on. Positions
 * and speeds are fixed point with 8 fraction bits, so 256 is one pixel, and y grows downwards.
 * Movement tests let the player land first; drawing tests compare the calls left in the backend's
 * trace, which they clear just before drawing.
 */
#include "game/player.h"

#include "game/weapon.h"
#include "game_fixture.h"

namespace {

using namespace GameTest;
using Game::Player;

class PlayerTest : public PlayTest {
protected:
    // A player of the given character, standing still on the floor in the middle of the field.
    void Start(int character)
    {
        // The character must be set before Init, which picks size, speeds, jumps and the held
        // weapon from it.
        player.character = character;
        player.Init();
        // Init places the player at 474 px, 100 px above the floor at 574. These frames without
        // buttons let it land.
        for (int i = 0; i < 80; ++i)
            Step(0);
        ASSERT_TRUE(player.grounded);
    }

    // The frame count goes up after Update, so the player sees the count of the frame being
    // played.
    void Step(int bits)
    {
        Buttons(bits);
        player.Update();
        ++Framework::app->frameCount;
    }

    // Scans the slots instead of reading activeCount, so a test can tell the kinds apart and check
    // the slots against the counter.
    static int LiveWeapons(const Game::WeaponPool& pool, int kind)
    {
        int n = 0;
        for (const Game::WeaponObj& weapon : pool.objects)
            n += weapon.active && weapon.kind == kind;
        return n;
    }

    Player player{Game::NormalField};
};

TEST_F(PlayerTest, InitPerCharacter)
{
    struct Case {
        int character, width, height, maxSpeed, acceleration, maxJumps, heldWeapons;
    };
    // Speeds are in 1/256 px: 1024 is 4 px a frame and 1280 is 5. The held weapon of character 0
    // counts towards activeCount.
    for (const Case c : {Case{0, 24, 64, 1024, 128, 2, 1}, Case{1, 88, 96, 1280, 64, 0, 0}}) {
        Player fresh{Game::NormalField};
        EXPECT_FALSE(fresh.active);
        fresh.character = c.character;
        fresh.Init();
        EXPECT_TRUE(fresh.active);
        EXPECT_EQ(fresh.life, 3);
        EXPECT_EQ(fresh.x, 240 << 8);
        EXPECT_EQ(fresh.y, 474 << 8);
        EXPECT_FALSE(fresh.grounded);
        EXPECT_EQ(fresh.scale, 2.0);
        EXPECT_EQ(fresh.width, c.width);
        EXPECT_EQ(fresh.height, c.height);
        EXPECT_EQ(fresh.maxSpeedLeft, c.maxSpeed);
        EXPECT_EQ(fresh.maxSpeedRight, c.maxSpeed);
        EXPECT_EQ(fresh.acceleration, c.acceleration);
        EXPECT_EQ(fresh.maxJumps, c.maxJumps);
        EXPECT_EQ(fresh.weapons.activeCount, c.heldWeapons);
    }
}

// A jump from the floor rises 69 px and is highest first in its 23rd frame.
TEST_F(PlayerTest, JumpRises69PixelsToItsTopInThe23rdFrame)
{
    Start(0);
    const std::int32_t floorY = player.y;
    std::int32_t top = floorY;
    int topFrame = 0;
    // The jump sets vy to -1536 and gravity adds 64 before the move, so the first frame rises 1472
    // = 23 x 64. The rise shrinks by 64 a frame: 64 x (23 + 22 + ... + 1) = 17664 = 69 x 256.
    for (int frame = 1; frame <= 40; ++frame) {
        Step(frame == 1 ? UpBit : 0);
        // In the 24th frame the speed is 0 and y stays the same; the strict comparison keeps 23 as
        // the top frame.
        if (player.y < top) {
            top = player.y;
            topFrame = frame;
        }
    }
    EXPECT_EQ(floorY - top, 69 * 256);
    EXPECT_EQ(topFrame, 23);
}

TEST_F(PlayerTest, SecondJumpInTheAirButNoThird)
{
    Start(0);
    Step(Button1Bit); // Button1 jumps as Up does
    EXPECT_EQ(player.vy, -1536 + 64);
    EXPECT_EQ(player.jumpsLeft, 1);
    for (int i = 0; i < 10; ++i)
        Step(0);
    EXPECT_EQ(player.vy, -1536 + 11 * 64);
    Step(UpBit | Button1Bit); // both pressed: one jump
    // The second jump replaces the falling or rising speed instead of adding to it: -832 becomes
    // -1472.
    EXPECT_EQ(player.vy, -1536 + 64);
    EXPECT_EQ(player.jumpsLeft, 0);
    // Up is released for a frame so that the next one is a new press, not the old one still held.
    Step(0);
    Step(UpBit);
    // Gravity alone gives -1344 here; a third jump would have put vy back to -1472.
    EXPECT_EQ(player.vy, -1536 + 3 * 64) << "a third jump before landing";
    EXPECT_FALSE(player.grounded);
}

TEST_F(PlayerTest, CharacterOneNeverJumps)
{
    Start(1);
    const std::int32_t y = player.y;
    Step(UpBit);
    Step(0);
    EXPECT_TRUE(player.grounded);
    EXPECT_EQ(player.y >> 8, y >> 8);
}

// Without steering the speed decays by truncation to exactly 0.
TEST_F(PlayerTest, BrakesToExactlyZero)
{
    struct Case {
        bool onFloor;
        int frames;
    };
    for (const Case c : {Case{true, 41}, Case{false, 128}}) {
        Start(0);
        if (!c.onFloor) {
            player.y = -(200 << 8); // high enough to stay in the air for the whole test
            player.grounded = false;
            player.jumpsLeft = 0;
        }
        // Starts 368 px short of the right limit, because touching the wall also sets vx to 0 and
        // would cut the braking short.
        player.x = 100 << 8;
        player.vx = 1024;
        // Runs one frame fewer than the case names, so the checks pin the exact frame: still
        // moving after 40 on the floor, stopped after 41.
        for (int frame = 1; frame < c.frames; ++frame)
            Step(0);
        EXPECT_NE(player.vx, 0) << "floor " << c.onFloor;
        Step(0);
        EXPECT_EQ(player.vx, 0) << "floor " << c.onFloor;
        EXPECT_EQ(player.grounded, c.onFloor);
    }
}

TEST_F(PlayerTest, SteeringAccelerationAndFullSpeed)
{
    struct Case {
        int character, framesToFullSpeed, fullSpeed;
    };
    // Full speed is frames times acceleration: 8 x 128 = 1024 and 20 x 64 = 1280.
    for (const Case c : {Case{0, 8, 1024}, Case{1, 20, 1280}}) {
        Start(c.character);
        for (int frame = 1; frame <= c.framesToFullSpeed; ++frame)
            Step(RightBit);
        EXPECT_EQ(player.vx, c.fullSpeed);
        EXPECT_TRUE(player.moving);
        Step(LeftBit | RightBit); // Left wins
        EXPECT_TRUE(player.facingLeft);
        EXPECT_EQ(player.vx, c.fullSpeed - player.acceleration);
        // Die empties the weapon pool, so the weapon held by character 0 is gone before character
        // 1 starts.
        player.Die();
    }
}

TEST_F(PlayerTest, WallStopsThePlayerKeepingTheFraction)
{
    Start(0);
    // Half the width of 24 gives the 12 px margin. A step of 4 px would reach 471, so the pixel
    // part is cut to 468 while the low byte 0x30 stays.
    player.x = (467 << 8) | 0x30; // right limit 480 - 12 = 468
    player.vx = 1024;
    Step(RightBit);
    EXPECT_EQ(player.x, (468 << 8) | 0x30);
    EXPECT_EQ(player.vx, 0);
    player.x = (13 << 8) | 0x90;
    player.vx = -1024;
    Step(LeftBit);
    EXPECT_EQ(player.x, (12 << 8) | 0x90);
    EXPECT_EQ(player.vx, 0);
}

// Both throw buttons in one frame: one missile, the frame's parity decides which.
TEST_F(PlayerTest, ThrowsOneMissileAFrame)
{
    struct Case {
        int bits;
        bool oddFrame;
        int straight, lobs;
    };
    // The single-button rows use the parity that would pick the other missile if both were down,
    // which shows that parity matters only for both together.
    const Case cases[] = {
        {Button1Bit, false, 1, 0},
        {Button2Bit, true, 0, 1},
        {Button1Bit | Button2Bit, true, 1, 0},
        {Button1Bit | Button2Bit, false, 0, 1},
    };
    for (const Case& c : cases) {
        Player thrower{Game::NormalField};
        thrower.character = 1;
        thrower.Init();
        // The player has to land first, as nothing is thrown during the first fall. The frame
        // count is left alone here and set just before the press.
        for (int i = 0; i < 80; ++i) {
            Buttons(0);
            thrower.Update();
        }
        Framework::app->frameCount = c.oddFrame ? 101 : 100;
        Buttons(c.bits);
        thrower.Update();
        EXPECT_EQ(LiveWeapons(thrower.weapons, Game::WeaponStraight), c.straight)
            << "bits " << c.bits << " odd " << c.oddFrame;
        EXPECT_EQ(LiveWeapons(thrower.weapons, Game::WeaponLob), c.lobs) << "bits " << c.bits << " odd " << c.oddFrame;
    }
}

TEST_F(PlayerTest, NoThrowDuringTheFirstFall)
{
    player.character = 1;
    player.Init();
    // Both throw buttons are tried within three frames, while the player is still falling.
    Step(Button1Bit);
    Step(0);
    Step(Button2Bit);
    EXPECT_FALSE(player.grounded);
    EXPECT_EQ(player.weapons.activeCount, 0);
}

TEST_F(PlayerTest, DieClearsWeaponsStopsMusicAndFallsStraightDown)
{
    Start(0);
    Framework::SwitchMusic(&Framework::jinglebells_l);
    // Jumps to the right so that Die comes in mid-air with sideways speed left over.
    Step(UpBit | RightBit);
    for (int i = 0; i < 5; ++i)
        Step(RightBit);
    const std::int32_t x = player.x;
    ClearTrace();
    player.Die();
    EXPECT_EQ(TraceOf("HaltMusic"), std::vector<std::string>{"HaltMusic jinglebells_l.mid"});
    EXPECT_FALSE(player.active);
    EXPECT_EQ(player.life, 0);
    EXPECT_EQ(player.weapons.activeCount, 0);
    EXPECT_EQ(LiveWeapons(player.weapons, Game::WeaponHeld), 0);
    // Right and Up stay down, yet x must not change: neither the old speed nor steering may move a
    // defeated player while it falls to the floor.
    for (int i = 0; i < 60; ++i)
        Step(RightBit | UpBit);
    EXPECT_EQ(player.x, x);
    EXPECT_TRUE(player.grounded);
    EXPECT_EQ(player.y >> 8, 574);
}

// The figure stands on its foot line: 64 (toki) or 128 (sylphie) px tall at scale 2.
TEST_F(PlayerTest, DrawnCellPerSituation)
{
    struct Case {
        int character;
        bool active, grounded, moving, facingLeft;
        int vy, bits, frameCount;
        const char* line;
    };
    // Field x 240 is drawn at 400, an offset of 160. Both characters share a foot line: 544 + 32 =
    // 512 + 64 = 576. The last number of each line follows facingLeft.
    const Case cases[] = {
        {0, true, true, false, false, 0, 0, 0, "DrawImageRotated 400 544 2.000000 0.000000 toki#8 1 0"},
        {0, true, true, true, true, 0, 0, 24, "DrawImageRotated 400 544 2.000000 0.000000 toki#11 1 1"},
        {0, true, false, false, false, -5, 0, 8, "DrawImageRotated 400 544 2.000000 0.000000 toki#13 1 0"},
        {0, true, false, false, false, 0, 0, 0, "DrawImageRotated 400 544 2.000000 0.000000 toki#14 1 0"},
        {0, false, true, false, false, 0, 0, 8, "DrawImageRotated 400 544 2.000000 0.000000 toki#2 1 0"},
        {1, true, true, false, false, 0, 0, 0, "DrawImageRotated 400 512 2.000000 0.000000 sylphie#0 1 0"},
        {1, true, true, true, true, 0, 0, 16, "DrawImageRotated 400 512 2.000000 0.000000 sylphie#6 1 1"},
        {1, true, false, true, true, 0, Button2Bit, 16, "DrawImageRotated 400 512 2.000000 0.000000 sylphie#12 1 1"},
        {1, false, true, false, false, 0, Button1Bit, 0, "DrawImageRotated 400 512 2.000000 0.000000 sylphie#0 1 0"},
    };
    for (const Case& c : cases) {
        // Init is left out, so the fields are set by hand and no held weapon adds a second draw
        // call.
        Player figure{Game::NormalField};
        figure.character = c.character;
        figure.scale = 2.0;
        figure.x = 240 << 8;
        figure.y = 574 << 8;
        figure.active = c.active;
        figure.grounded = c.grounded;
        figure.moving = c.moving;
        figure.facingLeft = c.facingLeft;
        figure.vy = c.vy;
        Buttons(c.bits);
        Framework::app->frameCount = c.frameCount;
        ClearTrace();
        figure.Draw();
        EXPECT_EQ(TraceOf("DrawImageRotated"), std::vector<std::string>{c.line});
        EXPECT_EQ(TraceOf("SetBlendMode"), std::vector<std::string>{"SetBlendMode BlendNone 0"});
    }
}

// Character 0 draws its held weapon first, behind the figure, and none after its defeat.
TEST_F(PlayerTest, HeldWeaponDrawnBehindWhileAlive)
{
    Start(0);
    ClearTrace();
    player.Draw();
    // The name matches as a prefix, so this also collects DrawImageRotatedAt, the call that draws
    // the held weapon.
    std::vector<std::string> calls = TraceOf("DrawImageRotated");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_NE(calls[0].find("weapon1#0"), std::string::npos);
    EXPECT_NE(calls[1].find("toki#"), std::string::npos);
    player.Die();
    ClearTrace();
    player.Draw();
    // Asks for the weapon's call alone, since the defeated figure itself is still drawn with
    // DrawImageRotated.
    EXPECT_EQ(TraceOf("DrawImageRotatedAt").size(), 0u);
}

} // namespace
