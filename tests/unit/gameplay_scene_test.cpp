#include "scene/gameplay.h"

#include "game/drop.h"
#include "game/hit_check.h"
#include "game/player.h"
#include "game/santa.h"
#include "game/weapon.h"
#include "game_fixture.h"
#include "scene/title.h"

namespace {

using namespace GameTest;

class GamePlayTest : public PlayTest {
protected:
    void Start(int character)
    {
        game = std::make_unique<Scene::GamePlay>();
        game->player.character = character;
        game->player.Init();
    }

    // One frame as SceneBase::Run runs it, with these buttons down.
    Framework::SceneBase* Frame(int bits = 0, bool draw = false)
    {
        Buttons(bits);
        Framework::SceneBase* next = game->Update();
        if (draw)
            game->Draw();
        ++game->frameCount;
        ++Framework::app->frameCount;
        return next;
    }

    // A drop lying on the floor at the left wall, far from the player, that bursts in the next frame.
    void AboutToBurst(int index)
    {
        Game::DropObj& d = game->dropPool.objects[index];
        d.Init();
        d.x = 30 << 8;
        d.y = 574 << 8;
        d.grounded = true;
        d.freeFall = false;
        d.alpha = 132;
    }

    std::unique_ptr<Scene::GamePlay> game;
};

TEST_F(GamePlayTest, StartsWithBellAndThePlayersMusic)
{
    struct Case {
        int character;
        const char* music;
    };
    for (const Case c :
         {Case{0, "StartMusic jinglebells_l.mid PlayLoop"}, Case{1, "StartMusic kiyosi_l.mid PlayLoop"}}) {
        ClearTrace();
        Start(c.character);
        EXPECT_EQ(TraceOf("StartSound"), std::vector<std::string>{"StartSound BellB@11.wav PlayBack 1"});
        EXPECT_EQ(game->spawnInterval, 120);
        EXPECT_EQ(game->spawnCountdown, 120);
        Frame();
        EXPECT_EQ(TraceOf("StartMusic"), std::vector<std::string>{c.music});
        Frame();
        EXPECT_EQ(TraceOf("StartMusic").size(), 1u);
    }
}

// The interval drops by one every 180 frames from 120, to 10 at frame 19620; the first drop
// leaves in frame 119.
TEST_F(GamePlayTest, LaunchCurve)
{
    Framework::app->invincibility = true; // keep playing whatever bursts
    Start(0);
    struct Point {
        int frame, interval;
    };
    const Point points[] = {{0, 119}, {179, 119}, {180, 118}, {19619, 11}, {19620, 10}, {20000, 10}};
    int next = 0;
    int firstLaunch = -1;
    for (int frame = 0; frame <= 20000; ++frame) {
        const int launched = game->dropPool.launchCount;
        Frame();
        if (firstLaunch < 0 && game->dropPool.launchCount > launched)
            firstLaunch = frame;
        if (frame == points[next].frame) {
            EXPECT_EQ(game->spawnInterval, points[next].interval) << "frame " << frame;
            ++next;
        }
    }
    EXPECT_EQ(firstLaunch, 119);
    EXPECT_TRUE(game->player.active);
}

// The launch timer near frame 60 and with the drop pool full: a due launch waits for frame 60,
// and a launch into a full pool is lost but still restarts the countdown.
TEST_F(GamePlayTest, LaunchWaitsForFrame60AndAFullPoolLosesIt)
{
    struct Case {
        int frame;     // the scene frame in which the countdown is due
        int countdown; // before that frame's Update
        bool fullPool;
        int launches;       // drops launched by that frame
        int countdownAfter; // 119 is the interval from frame 0 to 179
    };
    // clang-format off
    const Case cases[] = {
        {30, 1, false, 0, 0},
        {59, 0, false, 0, -1}, // overdue, but too early: the countdown runs on below 0
        {60, 1, false, 1, 119},
        {60, -5, false, 1, 119},
        {60, 1, true, 0, 119},
    };
    // clang-format on
    for (const Case& c : cases) {
        Framework::app->invincibility = true;
        Start(0);
        for (int i = 0; i < c.frame; ++i)
            Frame();
        if (c.fullPool) {
            // Every slot taken by a drop frozen in its attack pose high in the field.
            for (Game::DropObj& d : game->dropPool.objects) {
                d.Init();
                d.x = 30 << 8;
                d.attackTimer = 1000;
            }
        }
        game->spawnCountdown = c.countdown;
        const int launched = game->dropPool.launchCount;
        Frame();
        EXPECT_EQ(game->dropPool.launchCount - launched, c.launches) << "frame " << c.frame << " full " << c.fullPool;
        EXPECT_EQ(game->spawnCountdown, c.countdownAfter) << "frame " << c.frame << " full " << c.fullPool;
    }
}

// Knock-outs in one frame ring the coin once and add their points, whoever's weapon made them.
// After game over nothing is tested: a drop's attack box still live in the pool knocks out
// nothing and the score stands.
TEST_F(GamePlayTest, KnockOutsScoreOnceAFrameOnlyWhileThePlayerIsAlive)
{
    struct Case {
        bool alive;
        int score, hitCount, coins;
        const char* rate;
    };
    const Case cases[] = {
        {true, 350, 2, 1, "DrawText 650 190 #FFFFFF \"       (50%)\""},
        {false, 0, 0, 0, "DrawText 650 190 #FFFFFF \"       ( 0%)\""},
    };
    for (const Case& c : cases) {
        Start(0);
        for (int i = 0; i < 70; ++i)
            Frame();
        if (!c.alive)
            game->player.Die();
        // Drop 2, frozen in its attack pose at (300, 300) px, opens its box 50 px ahead of it;
        // drops 0 and 1, frozen too, stand inside that box.
        Game::DropObj* d = game->dropPool.objects;
        for (int i = 0; i < 3; ++i) {
            d[i].Init();
            d[i].attackTimer = 10;
        }
        d[2].x = 300 << 8;
        d[2].y = 300 << 8;
        game->player.weapons.Spawn(Game::WeaponAttackBox, &d[2]);
        Game::WeaponObj* attack = nullptr;
        for (Game::WeaponObj& w : game->player.weapons.objects) {
            if (w.active && w.kind == Game::WeaponAttackBox)
                attack = &w;
        }
        ASSERT_NE(attack, nullptr);
        attack->hitOffsetX = 0; // where its Update puts the box
        attack->hitOffsetY = 8;
        const Game::HitBox box = Game::WeaponHitBox(*attack);
        const int values[] = {100, 250};
        for (int i = 0; i < 2; ++i) {
            d[i].x = (box.left + box.width / 2) << 8;
            d[i].y = (box.top + box.height) << 8;
            d[i].value = values[i];
        }
        game->dropPool.launchCount = 4;
        ClearTrace();
        Frame(0, true);
        EXPECT_EQ(game->score, c.score) << "alive " << c.alive;
        EXPECT_EQ(game->hitCount, c.hitCount) << "alive " << c.alive;
        EXPECT_EQ(TraceOf("StartSound coin03.wav").size(), static_cast<size_t>(c.coins)) << "alive " << c.alive;
        EXPECT_EQ(d[0].active, !c.alive);
        EXPECT_EQ(d[1].active, !c.alive);
        EXPECT_TRUE(d[2].active) << "its own box does not reach it";
        EXPECT_EQ(TraceOf("DrawText 650 190"), std::vector<std::string>{c.rate}) << "alive " << c.alive;
    }
}

TEST_F(GamePlayTest, DamageOncePerFrameAndNotDuringTheCooldown)
{
    Start(0);
    for (int i = 0; i < 70; ++i)
        Frame();
    AboutToBurst(0);
    AboutToBurst(1);
    Frame();
    EXPECT_EQ(game->player.life, 2) << "two bursts in one frame cost one life";
    EXPECT_EQ(game->damageCooldown, 59);
    for (int i = 0; i < 29; ++i)
        Frame();
    AboutToBurst(0);
    Frame();
    EXPECT_EQ(game->player.life, 2) << "a burst 30 frames after a loss costs nothing";
    while (game->damageCooldown > 0)
        Frame();
    AboutToBurst(0);
    Frame();
    EXPECT_EQ(game->player.life, 1);
    EXPECT_EQ(game->damageCooldown, 59);
}

TEST_F(GamePlayTest, InvincibilityKeepsLivesButStillBlinks)
{
    Framework::app->invincibility = true;
    Start(0);
    for (int i = 0; i < 70; ++i)
        Frame();
    AboutToBurst(0);
    Frame();
    EXPECT_EQ(game->player.life, 3);
    EXPECT_EQ(game->damageCooldown, 59);
    // Shown for 2 frames, hidden for 2, while the cooldown runs: frames 71 to 78 of the scene.
    std::vector<bool> shown;
    for (int i = 0; i < 8; ++i) {
        ClearTrace();
        Frame(0, true);
        shown.push_back(!TraceOf("DrawImageRotatedAt").empty());
    }
    EXPECT_EQ(shown, (std::vector<bool>{false, true, true, false, false, true, true, false}));
}

TEST_F(GamePlayTest, GameOverThenButton3ReleasedReturnsToTheTitle)
{
    Start(1);
    for (int i = 0; i < 70; ++i)
        Frame();
    game->player.life = 1;
    const int played = game->playTime;
    AboutToBurst(0);
    ClearTrace();
    EXPECT_EQ(Frame(Button3Bit), game.get());
    EXPECT_FALSE(game->player.active);
    EXPECT_EQ(TraceOf("HaltMusic"), std::vector<std::string>{"HaltMusic kiyosi_l.mid"});
    EXPECT_EQ(game->playTime, played) << "the time stands still from the frame of the defeat";
    const int interval = game->spawnInterval, countdown = game->spawnCountdown;
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(Frame(Button3Bit), game.get()) << "holding button 3 does not leave";
    EXPECT_EQ(game->spawnInterval, interval);
    EXPECT_EQ(game->spawnCountdown, countdown);
    Framework::SceneBase* next = Frame(0);
    ASSERT_NE(next, game.get());
    EXPECT_NE(dynamic_cast<Scene::Title*>(next), nullptr);
    delete next;
}

TEST_F(GamePlayTest, PanelFigures)
{
    struct Case {
        int playTime, score, hitCount, launchCount, life;
        const char* time;
        const char* rate;
    };
    // clang-format off
    const Case cases[] = {
        {216000, 0, 0, 0, 3, "DrawText 650 60 #FFFFFF \"   60'00\\\"00\"", "DrawText 650 190 #FFFFFF \"       ( 0%)\""},
        {3599, 1234567, 3, 4, 1, "DrawText 650 60 #FFFFFF \"    0'59\\\"98\"", "DrawText 650 190 #FFFFFF \"       (75%)\""},
        {61, 50, 7, 7, 0, "DrawText 650 60 #FFFFFF \"    0'01\\\"01\"", "DrawText 650 190 #FFFFFF \"       (100%)\""},
    };
    // clang-format on
    Start(0);
    for (const Case& c : cases) {
        game->playTime = c.playTime;
        game->score = c.score;
        game->hitCount = c.hitCount;
        game->dropPool.launchCount = c.launchCount;
        game->player.life = c.life;
        ClearTrace();
        game->Draw();
        const std::vector<std::string> text = TraceOf("DrawText 650");
        ASSERT_EQ(text.size(), 7u);
        EXPECT_EQ(text[0], "DrawText 650 40 #FFFFFF \"PLAY TIME\"");
        EXPECT_EQ(text[1], c.time);
        EXPECT_EQ(text[2], "DrawText 650 150 #FFFFFF \"SCORE\"");
        char line[64];
        std::snprintf(line, sizeof line, "DrawText 650 170 #FFFFFF \"%11d\"", c.score);
        EXPECT_EQ(text[3], line);
        EXPECT_EQ(text[4], c.rate);
        EXPECT_EQ(text[5], "DrawText 650 280 #FFFFFF \"LIFE\"");
        std::snprintf(line, sizeof line, "DrawText 650 300 #FFFFFF \"%11d\"", c.life);
        EXPECT_EQ(text[6], line);
    }
}

// The first frame, call by call: black fade-in, background, panel, fps, gauge, Santa, the player
// behind its weapon, the start banner.
TEST_F(GamePlayTest, FirstFrameDrawCalls)
{
    Framework::app->fps = 7;
    Start(0);
    Frame();
    game->frameCount = 0;
    ClearTrace();
    game->Draw();
    const std::vector<std::string> expected = {
        "SetBrightness 0 0 0",
        "SetBlendMode BlendNone 0",
        "DrawImage 0 0 shine#0 1",
        "SetBlendMode BlendNone 0",
        "DrawText 650 40 #FFFFFF \"PLAY TIME\"",
        "DrawText 650 60 #FFFFFF \"    0'00\\\"00\"",
        "DrawText 650 150 #FFFFFF \"SCORE\"",
        "DrawText 650 170 #FFFFFF \"          0\"",
        "DrawText 650 190 #FFFFFF \"       ( 0%)\"",
        "DrawText 650 280 #FFFFFF \"LIFE\"",
        "DrawText 650 300 #FFFFFF \"          3\"",
        "DrawText 0 0 #FFFFFF \"07\"",
        "DrawRect 160 2 279 4 #FF0000 1",
        "DrawRect 160 2 279 4 #00FF00 1",
        "DrawImageRotated 562 44 2.000000 0.000000 kaede#0 1 0",
        "SetBrightness 255 255 255",
        "SetBlendMode BlendNone 0",
        // The weapon has followed 3.5 px of the 32 toward its place above the player's feet.
        "DrawImageRotatedAt 400 472 64 64 1.000000 0.000000 weapon1#0 1 0",
        "SetBlendMode BlendNone 0",
        "DrawImageRotated 400 444 2.000000 0.000000 toki#14 1 0",
        "SetBlendMode BlendNone 0",
        "SetBlendMode BlendAdd 255",
        "DrawImageRotated 400 300 1.000000 0.000000 sysmes#0 0 0",
    };
    EXPECT_EQ(Trace(), expected);
}

TEST_F(GamePlayTest, Banners)
{
    struct Case {
        int frameCount;
        bool playerActive;
        std::vector<std::string> lines;
    };
    // clang-format off
    const Case cases[] = {
        {64, true, {"SetBlendMode BlendAdd -1", "DrawImageRotated 400 300 2.280000 0.000000 sysmes#0 0 0"}},
        {65, true, {}},
        {100, false,
         {"SetBlendMode BlendAdd 255", "DrawImageRotated 400 300 1.360000 0.000000 sysmes#1 0 0",
          "DrawText 272 400 #FFFFFF \"Hit Buttom 3 (C Key) To Title\""}},
    };
    // clang-format on
    Start(0);
    for (const Case& c : cases) {
        game->frameCount = c.frameCount;
        game->player.active = c.playerActive;
        ClearTrace();
        game->Draw();
        std::vector<std::string> trace = Trace();
        // The banners come after the effects, last in the frame.
        std::vector<std::string> tail(trace.end() - static_cast<long>(c.lines.size()), trace.end());
        EXPECT_EQ(tail, c.lines) << "frame " << c.frameCount;
        if (c.lines.empty()) {
            EXPECT_EQ(trace.back(), "SetBlendMode BlendNone 0");
        }
    }
}

TEST_F(GamePlayTest, SmallWindowLayout)
{
    Framework::app->smallWindow = true;
    Framework::app->screenWidth = 512;
    Framework::app->screenHeight = 384;
    Start(1);
    EXPECT_EQ(game->field.width, 320);
    EXPECT_EQ(game->player.x >> 8, 160);
    Frame();
    EXPECT_EQ(game->santa.x >> 8, 256) << "put back inside at the first Update";
    ClearTrace();
    game->Draw();
    EXPECT_EQ(TraceOf("DrawImage ")[0], "DrawImage 0 0 shine_s#0 1");
    EXPECT_EQ(TraceOf("DrawText 394 40").size(), 1u);
    EXPECT_EQ(TraceOf("DrawRect 64 1 183 3").size(), 2u);
}

} // namespace
