#include "game/hit_check.h"

#include "game/drop.h"
#include "game/effect.h"
#include "game/player.h"
#include "game/weapon.h"
#include "game_fixture.h"

namespace {

using namespace GameTest;
using Game::HitBox;

TEST(HitBox, EdgeContactIsNoHit)
{
    const HitBox drop{100, 100, 30, 30};
    struct Case {
        HitBox weapon;
        bool hit;
    };
    // clang-format off
    const Case cases[] = {
        {{70, 100, 30, 30}, false},  // right edge on the drop's left edge
        {{71, 100, 30, 30}, true},
        {{130, 100, 30, 30}, false}, // left edge on the drop's right edge
        {{129, 100, 30, 30}, true},
        {{100, 70, 30, 30}, false},  // bottom edge on the drop's top
        {{100, 129, 30, 30}, true},
        {{100, 130, 30, 30}, false},
        {{110, 110, 0, 30}, false},  // an empty box overlaps nothing
        {{110, 110, 5, 5}, true},    // inside
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(Game::Overlaps(c.weapon, drop), c.hit) << c.weapon.left << "," << c.weapon.top;
}

// A ground swing reaches 32 px further to the side it faces, and 32 px further down.
TEST(HitBox, GroundSwingReachesFurther)
{
    struct Case {
        bool grounded, swinging, facingLeft;
        HitBox box;
    };
    const Case cases[] = {
        {false, false, false, {100 - 15 + 7, 200 - 15 - 9, 30, 30}},
        {true, false, true, {100 - 15 + 7, 200 - 15 - 9, 30, 30}}, // returning: no longer enlarged
        {false, true, true, {100 - 15 + 7, 200 - 15 - 9, 30, 30}}, // air swing
        {true, true, false, {100 - 15 + 7, 200 - 15 - 9, 62, 62}},
        {true, true, true, {100 - 15 + 7 - 32, 200 - 15 - 9, 62, 62}},
    };
    for (const Case& c : cases) {
        Game::WeaponObj w;
        w.x = (100 << 8) | 0xFF;
        w.y = 200 << 8;
        w.width = w.height = 30;
        w.hitOffsetX = 7;
        w.hitOffsetY = -9;
        w.grounded = c.grounded;
        w.swinging = c.swinging;
        w.facingLeft = c.facingLeft;
        const HitBox box = Game::WeaponHitBox(w);
        EXPECT_EQ(box.left, c.box.left);
        EXPECT_EQ(box.top, c.box.top);
        EXPECT_EQ(box.width, c.box.width);
        EXPECT_EQ(box.height, c.box.height);
    }
    Game::DropObj d;
    d.Init();
    d.x = 100 << 8;
    d.y = -(1 << 8);
    const HitBox drop = Game::DropHitBox(d);
    EXPECT_EQ(drop.left, 85);
    EXPECT_EQ(drop.top, -31) << "a drop stands on its foot line, also above the field";
}

class HitTest : public PlayTest {
protected:
    void SetUp() override
    {
        PlayTest::SetUp();
        drops = std::make_unique<Game::DropPool>(Game::NormalField);
        drops->Link(&effects, &player.weapons);
    }

    // A drop at rest with its foot at (x, y) px.
    Game::DropObj& DropAt(int index, int x, int y, int value)
    {
        Game::DropObj& d = drops->objects[index];
        d.Init();
        d.x = x << 8;
        d.y = y << 8;
        d.value = value;
        return d;
    }

    // A weapon with its hit box centred on (x, y) px.
    Game::WeaponObj& WeaponAt(int kind, int x, int y)
    {
        player.weapons.Spawn(kind, &player);
        Game::WeaponObj* last = nullptr;
        for (Game::WeaponObj& w : player.weapons.objects) {
            if (w.active)
                last = &w;
        }
        last->x = x << 8;
        last->y = y << 8;
        last->hitOffsetX = last->hitOffsetY = 0;
        return *last;
    }

    Game::Player player{Game::NormalField};
    Game::EffectPool effects{Game::NormalField};
    std::unique_ptr<Game::DropPool> drops;
};

TEST_F(HitTest, ThrownWeaponTakesSeveralDropsAndIsRemovedOnce)
{
    WeaponAt(Game::WeaponStraight, 100, 100);
    WeaponAt(Game::WeaponStraight, 400, 400); // hits nothing, stays
    DropAt(3, 90, 110, 100);
    DropAt(4, 100, 115, 250);
    DropAt(9, 110, 110, 200);
    DropAt(10, 140, 110, 100); // box 125..155: just clear of the weapon's 88..112
    drops->hitsThisFrame = 1;  // knock-outs add to what is already counted
    Game::CheckHits(player.weapons, *drops, effects);
    EXPECT_EQ(drops->hitsThisFrame, 4);
    EXPECT_EQ(drops->scoreThisFrame, 550);
    EXPECT_FALSE(drops->objects[3].active);
    EXPECT_FALSE(drops->objects[4].active);
    EXPECT_FALSE(drops->objects[9].active);
    EXPECT_TRUE(drops->objects[10].active);
    EXPECT_FALSE(player.weapons.objects[0].active);
    EXPECT_TRUE(player.weapons.objects[1].active);
    EXPECT_EQ(player.weapons.activeCount, 1);
    // A star flies up from each drop's place.
    ASSERT_TRUE(effects.objects[2].active);
    EXPECT_EQ(effects.objects[0].x, 90 << 8);
    EXPECT_EQ(effects.objects[2].x, 110 << 8);
    EXPECT_EQ(effects.objects[2].y, 110 << 8);
    EXPECT_EQ(effects.objects[2].kind, Game::EffectKnockOut);
    EXPECT_FALSE(effects.objects[3].active);
}

// The lower-index weapon takes a drop both touch; the other one, having hit nothing, stays.
TEST_F(HitTest, DropCountsOnceAndPiercingWeaponsStay)
{
    WeaponAt(Game::WeaponAttackBox, 100, 100);
    WeaponAt(Game::WeaponStraight, 100, 100);
    DropAt(0, 100, 110, 100);
    Game::CheckHits(player.weapons, *drops, effects);
    EXPECT_EQ(drops->hitsThisFrame, 1);
    EXPECT_TRUE(player.weapons.objects[0].active) << "attack boxes pierce";
    EXPECT_TRUE(player.weapons.objects[1].active);
}

TEST_F(HitTest, FullEffectPoolStillScores)
{
    for (int i = 0; i < 32; ++i)
        effects.Spawn(0, 0, Game::EffectCrash);
    WeaponAt(Game::WeaponLob, 100, 100);
    DropAt(0, 100, 110, 300);
    Game::CheckHits(player.weapons, *drops, effects);
    EXPECT_EQ(drops->scoreThisFrame, 300);
    for (const Game::EffectObj& e : effects.objects)
        EXPECT_EQ(e.kind, Game::EffectCrash);
}

} // namespace
