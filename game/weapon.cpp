/*
 * Runs the held weapon, the two kinds of missile and the attack box out of one fixed pool.
 * Spawning sets owner and kind, and Init derives everything else from those two. On each pool
 * update the held weapon trails its owner and swings, while the other kinds fly or stand still
 * until they time out or leave the field. A weapon only marks itself finished; the pool then
 * removes it, which keeps the count of active weapons in step with the slots.
 */
#include "game/weapon.h"

#include <cmath>

#include "framework/application.h"
#include "framework/image_catalogue.h"
#include "framework/sound_catalogue.h"
#include "game/player.h"
#include "platform/platform.h"

namespace Game {

namespace {

// Tells which kinds take up a place under activeLimit; the attack box does not.
bool Counted(int kind) { return kind == WeaponHeld || kind == WeaponStraight || kind == WeaponLob; }

// Moves value toward target by at most step (a negative step counts as 0).
std::int32_t Follow(std::int32_t value, std::int32_t target, std::int32_t step)
{
    if (step < 0)
        step = 0;
    // Within one step it lands exactly on the target and never overshoots: from 0 toward 2000 by
    // 896 it goes 896, 1792, 2000.
    if (value < target - step)
        return value + step;
    if (value > target + step)
        return value - step;
    return target;
}

} // namespace

// Needs owner and kind set beforehand. An unknown kind leaves the slot inactive, so it stays free
// for the next spawn.
int WeaponObj::Init()
{
    scale = 1.0;
    swinging = false;
    age = 0;
    grounded = false;
    const std::int32_t ox = owner->x;
    const std::int32_t oy = owner->y;
    const std::int32_t ovx = owner->vx;
    const bool ofl = owner->facingLeft;
    switch (kind) {
    case WeaponHeld:
        width = height = 30;
        x = ox;
        y = oy;
        vx = vy = 896; // the largest step per frame by which it follows its owner
        facingLeft = false;
        angle = 0.0;
        swingPhase = 0.0;
        hitOffsetX = hitOffsetY = 0;
        bounces = false;
        timed = false;
        piercing = true;
        active = true;
        break;
    case WeaponStraight:
    case WeaponLob:
        width = height = 24;
        // Starts 16 px to the facing side and 64 px above the thrower's feet.
        x = ofl ? ox - 4096 : ox + 4096;
        y = oy - 16384;
        if (kind == WeaponStraight) {
            // Half the thrower's speed is carried over: thrown to the right while running at 1280,
            // the missile gets 640 + 512 = 1152, or 4.5 px a frame.
            vx = ofl ? ovx / 2 - 512 : ovx / 2 + 512;
            vy = -512;
        } else {
            vx = ovx / 4;
            vy = -1024;
        }
        facingLeft = ofl;
        bounces = true;
        timed = true;
        lifetime = 300;
        piercing = false;
        active = true;
        Framework::PlaySoundEffect(Framework::swing32);
        break;
    case WeaponAttackBox:
        width = 64;
        height = 16;
        x = ofl ? ox - 12800 : ox + 12800;
        y = oy - 6144;
        vx = vy = 0;
        facingLeft = ofl;
        bounces = false;
        timed = true;
        lifetime = 32;
        piercing = true;
        active = true;
        break;
    default: active = false; break;
    }
    return 0;
}

int WeaponObj::Update()
{
    // Reset first, because the thrown update below may already set it when the weapon leaves the
    // field.
    finished = false;
    if (kind == WeaponHeld)
        UpdateHeld();
    else
        UpdateThrown();
    ++age;
    if (timed) {
        --lifetime;
        if (lifetime <= 0)
            finished = true;
    }
    return 0;
}

void WeaponObj::UpdateHeld()
{
    // Trails its owner, 32 px above the owner's feet.
    x = Follow(x, owner->x, vx);
    y = Follow(y, owner->y - 8192, vy);

    if (owner->x < x)
        facingLeft = true;
    else if (owner->x > x)
        facingLeft = false;
    else
        facingLeft = owner->facingLeft;

    // A press while swinging or returning is ignored, not stored.
    if (!swinging && swingPhase <= 0.0 &&
        Framework::app->input.buttons[Framework::Button2].state == Framework::Pressed) {
        swinging = true;
        grounded = owner->grounded; // only the owner's footing at the press counts
        Framework::PlaySoundEffect(Framework::swing32);
    }

    if (swinging && grounded) {
        swingPhase += GroundSwingStep;
        // A ground swing stops at its end phase and then winds back step by step, whereas an air
        // swing drops straight to 0 and is ready for the next press.
        if (swingPhase > GroundSwingEnd) {
            swingPhase = GroundSwingEnd;
            swinging = false;
        }
    } else if (swinging) {
        swingPhase += AirSwingStep;
        if (swingPhase > AirSwingEnd) {
            swingPhase = 0.0;
            swinging = false;
        }
    } else {
        swingPhase -= SwingReturnStep;
        if (swingPhase < 0)
            swingPhase = 0.0;
    }

    // The phase is added facing right and subtracted facing left, so the two swings turn in
    // opposite directions.
    angle = facingLeft ? -swingPhase - QuarterTurn - HalfTurn : swingPhase + QuarterTurn;

    // A ground swing reaches further as it goes over the top.
    const double reach = grounded ? 48 + 8 * swingPhase : 48;
    const int r = grounded ? 48 + static_cast<int>(8 * swingPhase) : 48;
    // Both arguments are the same positive number, so atan2 gives a constant eighth of a turn; r
    // does not affect the direction, only reach sets the distance.
    const double theta = angle - HalfTurn + QuarterTurn - std::atan2(r, r);
    hitOffsetX = static_cast<int>(reach * std::cos(theta));
    hitOffsetY = static_cast<int>(reach * std::sin(theta));
}

void WeaponObj::UpdateThrown()
{
    // Only the lob has gravity: from -1024 it takes 32 frames to reach its top. The straight
    // missile keeps rising at 2 px a frame.
    if (kind == WeaponLob)
        vy += 32;
    x += vx;
    y += vy;
    if (bounces) {
        if (ApplyWalls())
            vx = -vx;
        // One floor bounce with a random kick; afterwards it falls through the floor.
        if (!grounded && PixelOf(y) > field.bottom) {
            y = SnapToPixel(y, field.bottom);
            // A random value of 128 adds no kick and just doubles vx; lower values push left,
            // higher ones right.
            vx = (Platform::GetRandom(256) + vx - 128) * 2;
            vy = -768;
            grounded = true;
        }
    }
    if (vx < 0)
        facingLeft = true;
    else if (vx > 0)
        facingLeft = false;
    // The lower limit applies only after the bounce, since until then a missile is caught at the
    // floor.
    if (PixelOf(y) < 0 || (grounded && PixelOf(y) - height > Framework::app->screenHeight))
        finished = true;
    hitOffsetX = 0;
    // Relative to y, a 24 px missile's box runs from 28 px above to 4 px above, and the 16 px
    // attack box from 0 to 16 px below.
    hitOffsetY = kind == WeaponAttackBox ? 8 : -16;
}

int WeaponObj::Draw()
{
    if (!active)
        return 0;
    using namespace Framework;
    const int sx = PixelOf(x) + field.offsetX;
    if (kind == WeaponHeld) {
        // Turned about its lower-right corner, pushed outward along the diagonal in a ground swing.
        const int e = grounded ? static_cast<int>(8 * swingPhase) : 0;
        const ImageSlot& cell = weapon1[0];
        Platform::DrawImageRotatedAt(sx, PixelOf(y) - static_cast<int>(cell.height * scale * 0.5) + field.offsetY + 32,
                                     static_cast<int>(cell.width * scale) + e,
                                     static_cast<int>(cell.height * scale) + e, scale, angle - QuarterTurn, cell.handle,
                                     Platform::Transparent, Platform::NotMirrored);
        return 0;
    }
    // Whole radians, one step every 4 frames.
    const double spin = facingLeft ? -(age / 4) : age / 4;
    int cell = 0;
    double rotation = 0.0;
    const ImageSlot* image = nullptr;
    int cellHeight = 0;
    switch (kind) {
    case WeaponStraight:
        image = weapon2;
        cell = (age / 8) % 2;
        rotation = spin;
        cellHeight = weapon2[cell].height;
        break;
    case WeaponLob: {
        const int base = vy < -256 ? 0 : vy > 256 ? 4 : 2; // rising, falling, at the top
        image = weapon3;
        cell = base + (age / 8) % 2;
        // The lob stays upright in its first flight and spins only after it has bounced.
        rotation = grounded ? spin : 0.0;
        cellHeight = weapon3[cell].height;
        break;
    }
    case WeaponAttackBox:
        image = weapon4;
        // 16 cells of 2 frames each match the box's lifetime of 32, so the animation plays through
        // once.
        cell = (age / 2) % 16;
        cellHeight = weapon2[0].height; // stands as low as a missile does
        break;
    default: return 0;
    }
    cellIndex = cell;
    if (kind == WeaponAttackBox)
        Platform::SetBlendMode(Platform::BlendAdd, 255);
    Platform::DrawImageRotated(sx, FootScreenY(cellHeight), scale, rotation, image[cell].handle, Platform::Transparent,
                               facingLeft);
    // Blending is put back so that the additive mode does not carry over to whatever is drawn
    // next.
    if (kind == WeaponAttackBox)
        Platform::SetBlendMode(Platform::BlendNone, 255);
    return 0;
}

WeaponPool::WeaponPool(Player* player, const PlayField& field) : owner(player)
{
    for (WeaponObj& weapon : objects) {
        weapon.owner = player;
        weapon.field = field;
    }
}

void WeaponPool::Spawn(int kind, MovingObject* spawner)
{
    // Attack boxes are not counted, but they are refused at the limit too.
    if (activeCount >= activeLimit)
        return;
    for (WeaponObj& weapon : objects) {
        if (weapon.active)
            continue;
        // Both must be set before Init, which reads the owner's position and branches on kind.
        weapon.owner = spawner;
        weapon.kind = kind;
        weapon.Init();
        if (Counted(kind))
            ++activeCount;
        return;
    }
}

void WeaponPool::Remove(int index)
{
    if (index < 0 || index >= capacity)
        return;
    // Call this only for an active slot: a removed weapon keeps its kind, so a second call would
    // lower the count again. Both the pool update and the hit check test active first.
    if (Counted(objects[index].kind) && activeCount > 0)
        --activeCount;
    objects[index].active = false;
}

void WeaponPool::Update()
{
    for (int i = 0; i < capacity; ++i) {
        if (!objects[i].active)
            continue;
        objects[i].Update();
        if (objects[i].finished)
            Remove(i);
    }
}

void WeaponPool::Draw()
{
    for (WeaponObj& weapon : objects) {
        if (weapon.active)
            weapon.Draw();
    }
}

void WeaponPool::Clear()
{
    for (WeaponObj& weapon : objects)
        weapon.active = false;
    // Every slot is now free, so the count is set to 0 directly instead of going through Remove.
    activeCount = 0;
}

} // namespace Game
