/*
 * Turns button states into running, jumping and attacking, and owns the weapon pool the figure
 * fights with. character must be chosen before Init, which derives size, speeds and jumps from it.
 * Each update steers, applies gravity and speed limits, moves, resolves walls and floor, and only
 * then runs the weapons, so they work from the settled position. Once inactive, the figure still
 * falls but no longer steers or attacks.
 */
#include "game/player.h"

#include <algorithm>

#include "framework/application.h"
#include "framework/image_catalogue.h"
#include "framework/sound_catalogue.h"
#include "game/weapon.h"
#include "platform/platform.h"

namespace Game {

namespace {

const Framework::ButtonRecord& Button(int index) { return Framework::app->input.buttons[index]; }

} // namespace

// The pool's constructor only stores the pointer, so it may be given this before the player is
// fully built.
Player::Player(const PlayField& playField) : weapons(this, playField) { field = playField; }

int Player::Init()
{
    scale = 2.0;
    vx = 0;
    vy = 0;
    maxRiseSpeed = 1536;
    maxFallSpeed = 1024;
    gravity = 64;
    active = true;
    jumpsLeft = 0;
    facingLeft = false;
    moving = false;
    life = 3;
    // Middle of the field, 100 px above the floor: the player falls onto it.
    x = SnapToPixel(x, field.width / 2);
    y = SnapToPixel(y, field.bottom - 100);
    if (character == 0) {
        width = 24;
        height = 64;
        maxSpeedLeft = maxSpeedRight = 1024;
        acceleration = 128;
        maxJumps = 2;
        // Spawned after the position is set, because the weapon starts at its owner's x and y.
        weapons.Spawn(WeaponHeld, this);
    } else {
        width = 88;
        height = 96;
        maxSpeedLeft = maxSpeedRight = 1280;
        acceleration = 64;
        maxJumps = 0;
    }
    return 0;
}

int Player::Update()
{
    using namespace Framework;
    if (active) {
        // Left wins when both directions are held; in the air steering has half the strength.
        if (Button(Left).on) {
            vx -= grounded ? acceleration : acceleration / 2;
            facingLeft = true;
            moving = true;
        } else if (Button(Right).on) {
            vx += grounded ? acceleration : acceleration / 2;
            facingLeft = false;
            moving = true;
        } else {
            moving = false;
            // Truncating toward zero brakes a small speed to exactly 0.
            vx = grounded ? vx * 7 / 8 : vx * 31 / 32;
        }
        // Refilled while on the floor, so character 0 has one more jump left after taking off.
        if (grounded)
            jumpsLeft = maxJumps;
        if (jumpsLeft > 0 && (Button(Up).state == Pressed || Button(Button1).state == Pressed)) {
            // Gravity is added below in the same frame, so the first rise is 1536 - 64 = 1472, or
            // 5.75 px.
            vy = -maxRiseSpeed;
            grounded = false;
            --jumpsLeft;
        }
    }
    vy += gravity;
    vx = std::clamp(vx, -maxSpeedLeft, maxSpeedRight);
    vy = std::clamp(vy, -maxRiseSpeed, maxFallSpeed);
    if (active)
        x += vx;
    y += vy;
    if (ApplyWalls())
        vx = 0;
    ApplyFloor();
    if (active) {
        weapons.Update();
        if (character == 1 && grounded) {
            // One missile a frame; the frame's parity decides when both buttons are pressed.
            const bool oddFrame = app->frameCount % 2 != 0;
            const int first = oddFrame ? Button1 : Button2;
            const int second = oddFrame ? Button2 : Button1;
            if (Button(first).state == Pressed)
                weapons.Spawn(first == Button1 ? WeaponStraight : WeaponLob, this);
            else if (Button(second).state == Pressed)
                weapons.Spawn(second == Button1 ? WeaponStraight : WeaponLob, this);
        }
    }
    return 0;
}

int Player::Draw()
{
    using namespace Framework;
    const int f = app->frameCount / 8;
    const ImageSlot* image;
    int cell;
    if (character == 0) {
        image = toki;
        if (!active)
            cell = 1 + f % 2;
        else if (grounded)
            cell = moving ? 8 + f % 4 : 8;
        else
            cell = vy < 0 ? 12 + f % 2 : 14 + f % 2;
        if (active)
            weapons.Draw();
    } else {
        image = sylphie;
        cell = grounded && moving ? f % 4 : 0;
        if (facingLeft)
            cell += 4;
        // The offsets add up: the third running cell, facing left while throwing, is 2 + 4 + 8 =
        // 14.
        if (active && (Button(Button1).on || Button(Button2).on))
            cell += 8; // throwing pose
        weapons.Draw();
    }
    cellIndex = cell;
    Platform::SetBlendMode(Platform::BlendNone, 0);
    Platform::DrawImageRotated(PixelOf(x) + field.offsetX, FootScreenY(image[cell].height), scale, 0.0,
                               image[cell].handle, Platform::Transparent, facingLeft);
    return 0;
}

void Player::Die()
{
    life = 0;
    active = false;
    moving = false;
    // Update skips the weapons once active is false, so any left here would hang in place and stay
    // live for hit checks.
    weapons.Clear();
    Framework::StopCurrentMusic();
}

} // namespace Game
