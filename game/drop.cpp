#include "game/drop.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "framework/application.h"
#include "framework/image_catalogue.h"
#include "framework/sound_catalogue.h"
#include "game/effect.h"
#include "game/santa.h"
#include "game/weapon.h"
#include "platform/platform.h"

namespace Game {

int DropObj::Init()
{
    scale = 1.0;
    x = 0;
    y = 25600;
    vx = 0;
    vy = -256;
    maxSpeedLeft = maxSpeedRight = 768;
    maxRiseSpeed = 2560; // never applied
    maxFallSpeed = 1024;
    width = height = 30;
    active = true;
    grounded = false;
    cellIndex = 0;
    alpha = 255;
    age = 0;
    freeFall = true;
    slowStartAge = 30;
    slowFallSpeed = 256;
    talking = false;
    talkCell = 0;
    value = 100;
    attackTimer = 0;
    return 0;
}

void DropObj::Launch(const Santa& santa)
{
    Init();
    // From behind Santa's centre, on the side he comes from.
    x = santa.facingLeft ? santa.x + 4096 : santa.x - 4096;
    y = santa.y - 8192;
    // The random draws, in this order: 1536, 1536, 90, 256, 8, and 31 for a talking drop.
    vx = Platform::GetRandom(maxSpeedLeft + maxSpeedRight) - maxSpeedRight;
    vy -= Platform::GetRandom(1536);
    slowStartAge += Platform::GetRandom(90);
    slowFallSpeed = Platform::GetRandom(256) + 96;
    talking = Platform::GetRandom(8) == 0;
    if (talking) {
        talkCell = Platform::GetRandom(31);
        value *= 2;
    }
}

void DropObj::RandomAction()
{
    const int bonus = talking ? 100 : 50;
    const int r = Platform::GetRandom(2000);
    if (r == 0) { // let go
        maxFallSpeed *= 5;
        vx /= 2;
        value += bonus;
        freeFall = true;
    } else if (r == 1) { // hop
        value += bonus;
        vy = -1024;
    } else if (r == 2) { // attack, unless too close to the top of the field
        if (weaponPool && PixelOf(y) > height) {
            weaponPool->Spawn(WeaponAttackBox, this); // may be refused; the pose and bonus stay
            value += bonus;
            attackTimer = 32;
        }
    } else if (r >= 1801) { // drift
        vx += Platform::GetRandom(256) - 128;
    }
}

int DropObj::Update()
{
    if (attackTimer <= 0) {
        if (!grounded && vy > 0) {
            if (age == slowStartAge) {
                vx /= 2;
                freeFall = false;
                maxFallSpeed = slowFallSpeed;
                vy = -128; // a small lift as the slow descent begins
            } else if (!freeFall) {
                RandomAction();
            }
        }
        if (vx < 0)
            facingLeft = true;
        else if (vx > 0)
            facingLeft = false;
        vy += 32;
        vx = std::clamp(vx, -maxSpeedLeft, maxSpeedRight);
        vy = std::min(vy, maxFallSpeed);
        y += vy;
        x += vx;
        if (ApplyWalls())
            vx = -vx;
        if (PixelOf(y) > field.bottom) {
            y = SnapToPixel(y, field.bottom);
            vy = 0;
            if (freeFall) { // falling fast: crashes at once, harmlessly
                if (effectPool)
                    effectPool->Spawn(PixelOf(x), field.bottom, EffectCrash);
                active = false;
                Framework::PlaySoundEffect(Framework::tm2_hit002);
            }
            // A drop that settled keeps its vx and slides along the floor.
            grounded = true;
        }
    }
    attackTimer = std::max(attackTimer - 1, 0);
    if (grounded)
        alpha -= 4;
    // The 32nd frame on the floor: 255 - 4 * 32 = 127.
    if (alpha <= 128) {
        alpha = 0;
        if (pool)
            ++pool->burstsThisFrame;
        active = false;
        if (effectPool)
            effectPool->Spawn(PixelOf(x), PixelOf(y), EffectBurst);
        Framework::PlaySoundEffect(Framework::crash26);
    }
    ++age;
    return 0;
}

int DropObj::Draw()
{
    using namespace Framework;
    const int cx = PixelOf(x) + field.offsetX;
    const int cy = FootScreenY(mimi[0].height);
    Platform::SetBrightness(255, 255, 255);
    if (attackTimer > 0) {
        // The ring spins one radian a frame.
        Platform::SetBlendMode(Platform::BlendAdd, 192);
        Platform::DrawImageRotated(cx, cy, scale, facingLeft ? -age : age, circle2[0].handle, Platform::Transparent,
                                   Platform::NotMirrored);
    }
    if (y < 0) {
        // Above the field only a marker at its top edge shows where it is.
        Platform::SetBlendMode(Platform::BlendAlpha, 128);
        Platform::DrawImageRotated(cx, field.offsetY + dropmark[0].height / 2, 1.0, 0.0, dropmark[0].handle,
                                   Platform::Transparent, Platform::NotMirrored);
        return 0;
    }
    const int f = (app->frameCount / 8) % 2;
    int cell;
    double angle = 0.0;
    if (grounded) {
        cell = 21;
    } else if (freeFall) {
        cell = 14 + f;
        angle = facingLeft ? -(age / 4) : age / 4; // tumbles one radian every 4 frames
    } else if (vy < 0) {
        cell = 12 + f;
    } else {
        cell = 14 + f;
    }
    cellIndex = cell;
    // Fades in over its first 8 frames (the platform clamps the parameter to 255).
    const std::int64_t fadeIn = std::min<std::int64_t>(32 * static_cast<std::int64_t>(age), INT_MAX);
    Platform::SetBlendMode(Platform::BlendAlpha, grounded ? alpha : static_cast<int>(fadeIn));
    Platform::DrawImageRotated(cx, cy, scale, angle, mimi[cell].handle, Platform::Transparent, facingLeft);
    if (talking && !freeFall) {
        Platform::SetBlendMode(Platform::BlendAlpha, 224);
        Platform::DrawImageRotated(cx + 16, cy - talk[talkCell].height, 1.0, 0.0, talk[talkCell].handle,
                                   Platform::Transparent, Platform::NotMirrored);
    }
    return 0;
}

DropPool::DropPool(const PlayField& field)
{
    for (DropObj& drop : objects) {
        drop.pool = this;
        drop.field = field;
    }
}

int DropPool::Spawn(const Santa& santa)
{
    for (DropObj& drop : objects) {
        if (drop.active)
            continue;
        drop.Launch(santa);
        ++launchCount;
        return 0;
    }
    return -1;
}

void DropPool::UpdateAll()
{
    hitsThisFrame = 0;
    burstsThisFrame = 0;
    scoreThisFrame = 0;
    for (DropObj& drop : objects) {
        if (drop.active)
            drop.Update();
    }
}

void DropPool::Link(EffectPool* effects, WeaponPool* weapons)
{
    effectPool = effects;
    weaponPool = weapons;
    for (DropObj& drop : objects) {
        drop.effectPool = effects;
        drop.weaponPool = weapons;
    }
}

} // namespace Game
