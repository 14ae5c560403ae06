/*
 * Runs one game from the start banner to the return to the title. Each Update moves the player and
 * the santa, launches drops on a shortening countdown, moves drops and effects, checks hits, and
 * then turns the drop pool's totals for the frame into score and lost lives. When the player is no
 * longer active, launches, hits and the play time stop, but the remaining objects keep moving
 * under the game-over banner. Draw only reads this state, painting from the background up to the
 * banners.
 */
#include "scene/gameplay.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "framework/application.h"
#include "framework/image_catalogue.h"
#include "framework/input_control.h"
#include "framework/sound_catalogue.h"
#include "game/drop.h"
#include "game/effect.h"
#include "game/hit_check.h"
#include "game/player.h"
#include "game/santa.h"
#include "game/weapon.h"
#include "platform/platform.h"
#include "scene/title.h"

namespace Scene {

using Framework::app;

GamePlay::GamePlay()
    : field(Game::FieldFor(app->smallWindow)), player(field), santa(field), dropPool(field), effectPool(field)
{
    // Both addresses are members of this scene, which cannot be copied, so they stay good as long
    // as the pool does.
    dropPool.Link(&effectPool, &player.weapons);
    score = 0;
    hitCount = 0;
    damageCooldown = 0;
    spawnInterval = 120;
    spawnCountdown = 120;
    playTime = 0;
    Framework::PlaySoundEffect(Framework::bellB);
}

Framework::SceneBase* GamePlay::Update()
{
    // The music is chosen here and not in the constructor, because the caller sets
    // player.character only after the scene has been made.
    if (frameCount == 0) {
        if (player.character == 0)
            Framework::SwitchMusic(&Framework::jinglebells_l);
        else if (player.character == 1)
            Framework::SwitchMusic(&Framework::kiyosi_l);
    }

    player.Update();
    santa.Update();

    // Launches come faster every 3 seconds, down to one every 10 frames.
    if (player.active) {
        // Frame 0 counts too, so the interval is 119 from the first frame on. It reaches its floor
        // of 10 at frame 109 * 180 = 19620.
        if (frameCount % 180 == 0)
            --spawnInterval;
        if (spawnInterval < 10)
            spawnInterval = 10;
        --spawnCountdown;
        // The countdown falls from 120 to 0 at frame 119, the first launch; the next comes 119
        // frames later, at 238. The countdown restarts even when the pool was full.
        if (frameCount >= 60 && spawnCountdown <= 0) {
            dropPool.Spawn(santa); // a full pool launches nothing
            spawnCountdown = spawnInterval;
        }
    }

    dropPool.UpdateAll();
    for (Game::EffectObj& effect : effectPool.objects) {
        if (effect.active)
            effect.Update();
    }
    if (player.active)
        Game::CheckHits(player.weapons, dropPool, effectPool);

    // The sound plays once however many hits the frame had, while all of them count towards the
    // totals.
    if (dropPool.hitsThisFrame != 0) {
        Framework::PlaySoundEffect(Framework::coin03);
        hitCount += dropPool.hitsThisFrame;
        score += dropPool.scoreThisFrame;
    }

    // Any number of bursts in one frame cost one life; none while the cooldown runs.
    if (player.active && dropPool.burstsThisFrame != 0 && damageCooldown <= 0) {
        if (!app->invincibility)
            --player.life;
        // The cooldown starts even under invincibility, so the player still blinks. It is lowered
        // once in this same frame, so a burst can cost a life again 60 frames later.
        damageCooldown = 60;
        if (player.life <= 0)
            player.Die();
    }
    damageCooldown = std::max(damageCooldown - 1, 0);

    if (player.active) {
        // Not updated once the player is inactive, so the panel and Summary keep showing the
        // game's final time.
        playTime = frameCount;
        return this;
    }
    if (app->input.buttons[Framework::Button3].state == Framework::Released)
        return Framework::NewScene<Title>();
    return this;
}

void GamePlay::Summary(char* text, int size) const
{
    // `size` must be the buffer's true positive size; longer text is cut and still ends in a null.
    std::snprintf(text, static_cast<size_t>(size), "score %d hits %d lives %d time %d", score, hitCount, player.life,
                  playTime);
}

void GamePlay::DrawPanel() const
{
    const Platform::Color white = Platform::MakeColor(255, 255, 255);
    const int x = field.width + field.offsetX + 10;
    Platform::DrawText(x, 40, white, "PLAY TIME");
    // Minutes, seconds and hundredths at 60 frames a second: 3725 frames give 1'02"08, the 5
    // left-over frames being 5 * 100 / 60 = 8.
    Platform::DrawText(x, 60, white, "%5d'%02d\"%02d", playTime / 3600, playTime / 60 % 60, playTime % 60 * 100 / 60);
    Platform::DrawText(x, 150, white, "SCORE");
    Platform::DrawText(x, 170, white, "%11d", score);
    // At least 1, so the rate can be worked out before the first launch. The 64-bit product keeps
    // hitCount * 100 from overflowing.
    const std::int64_t launches = std::max(dropPool.launchCount, 1);
    const int hitRate = static_cast<int>(static_cast<std::int64_t>(hitCount) * 100 / launches);
    Platform::DrawText(x, 190, white, "       (%2d%%)", hitRate);
    Platform::DrawText(x, 280, white, "LIFE");
    Platform::DrawText(x, 300, white, "%11d", player.life);
}

void GamePlay::DrawBanners() const
{
    const int w = app->screenWidth;
    const int h = app->screenHeight;
    // At frame 32 the banner has blend 127 and scale 1.64.
    if (frameCount <= 64) {
        // The start banner swells while it fades out.
        Platform::SetBlendMode(Platform::BlendAdd, 255 - 4 * frameCount);
        Platform::DrawImageRotated(w / 2, h / 2, 1.0 + 0.02 * frameCount, 0.0, Framework::sysmes[0].handle,
                                   Platform::Opaque, Platform::NotMirrored);
    } else if (!player.active) {
        // Game over pulses with the scene's clock, not with the moment the game ended; the line under
        // it keeps the game's own spelling (DIFFERENCES.md Q1).
        Platform::SetBlendMode(Platform::BlendAdd, 255);
        // A triangle wave from 64 down to 0 and back every 128 frames: at frame 1000, 1000 % 128 =
        // 104 gives m = 40 and scale 1.4.
        const int m = std::abs(frameCount % 128 - 64);
        Platform::DrawImageRotated(w / 2, h / 2, 1.0 + 0.01 * m, 0.0, Framework::sysmes[1].handle, Platform::Opaque,
                                   Platform::NotMirrored);
        Platform::DrawText((w - 256) / 2, h / 2 + 100, Platform::MakeColor(255, 255, 255),
                           "Hit Buttom 3 (C Key) To Title");
    }
}

void GamePlay::Draw()
{
    FadeIn();
    Platform::SetBlendMode(Platform::BlendNone, 0);
    const Framework::ImageSlot& background = app->smallWindow ? Framework::shine_s[0] : Framework::shine[0];
    Platform::DrawImage(0, 0, background.handle, Platform::Transparent);
    Platform::SetBlendMode(Platform::BlendNone, 0);

    DrawPanel();
    Platform::DrawText(0, 0, Platform::MakeColor(255, 255, 255), "%02d", app->fps);

    // Launch gauge: red the interval, green the frames left until the next launch.
    const int gx = field.offsetX;
    const int gy = field.offsetY;
    Platform::DrawRect(gx, gy, gx + spawnInterval, gy + 2, Platform::MakeColor(255, 0, 0), Platform::Filled);
    // Drawn over the red bar from the same left edge, one pixel per frame: with an interval of 100
    // and 30 frames left, red shows from 30 to 100.
    Platform::DrawRect(gx, gy, gx + spawnCountdown, gy + 2, Platform::MakeColor(0, 255, 0), Platform::Filled);

    santa.Draw();
    for (Game::DropObj& drop : dropPool.objects) {
        if (drop.active)
            drop.Draw();
    }
    // Brightness and blending are put back so that nothing set while drawing the drops carries
    // over to the player.
    Platform::SetBrightness(255, 255, 255);
    Platform::SetBlendMode(Platform::BlendNone, 0);

    // While the cooldown runs the player blinks: 2 frames shown, 2 hidden.
    if (damageCooldown <= 0 || (frameCount / 2) % 2 == 0) {
        player.Draw();
        Platform::SetBlendMode(Platform::BlendNone, 0);
    }
    for (Game::EffectObj& effect : effectPool.objects) {
        if (effect.active)
            effect.Draw();
    }
    DrawBanners();
}

} // namespace Scene
