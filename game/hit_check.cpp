/*
 * Compares the boxes of live weapons with those of live drops and turns each overlap into a
 * knock-out. Boxes are built from the current positions for each pair, so the result depends on
 * which movement has already run this frame. Hits and points are gathered locally and added to the
 * drop pool's frame counters at the end.
 */
#include "game/hit_check.h"

#include "game/drop.h"
#include "game/effect.h"
#include "game/weapon.h"

namespace Game {

HitBox WeaponHitBox(const WeaponObj& weapon)
{
    HitBox box{PixelOf(weapon.x) - weapon.width / 2 + weapon.hitOffsetX,
               PixelOf(weapon.y) - weapon.height / 2 + weapon.hitOffsetY, weapon.width, weapon.height};
    // A ground swing reaches 32 px further to the side it faces and 32 px further down.
    if (weapon.grounded && weapon.swinging) {
        // Extra width extends the box to the right, so facing left the left edge moves out by the
        // same 32 px.
        if (weapon.facingLeft)
            box.left -= 32;
        box.width += 32;
        box.height += 32;
    }
    return box;
}

HitBox DropHitBox(const DropObj& drop)
{
    return {PixelOf(drop.x) - drop.width / 2, PixelOf(drop.y) - drop.height, drop.width, drop.height};
}

bool Overlaps(const HitBox& a, const HitBox& b)
{
    return a.width > 0 && a.height > 0 && b.width > 0 && b.height > 0 && a.left + a.width > b.left &&
           a.left < b.left + b.width && a.top + a.height > b.top && a.top < b.top + b.height;
}

void CheckHits(WeaponPool& weapons, DropPool& drops, EffectPool& effects)
{
    int hits = 0;
    int points = 0;
    for (int i = 0; i < weapons.capacity; ++i) {
        const WeaponObj& weapon = weapons.objects[i];
        if (!weapon.active)
            continue;
        bool struck = false;
        for (int j = 0; j < drops.capacity; ++j) {
            DropObj& drop = drops.objects[j];
            if (!drop.active)
                continue;
            if (!Overlaps(WeaponHitBox(weapon), DropHitBox(drop)))
                continue;
            // One weapon may knock out several drops in the same frame.
            ++hits;
            points += drop.value;
            // Cleared at once so that a later weapon in the loop cannot score the same drop again.
            drop.active = false;
            // With no free effect slot the hit still counts, only without a star.
            effects.Spawn(PixelOf(drop.x), PixelOf(drop.y), EffectKnockOut);
            struck = true;
        }
        if (struck && !weapon.piercing)
            weapons.Remove(i);
    }
    drops.scoreThisFrame += points;
    drops.hitsThisFrame += hits;
}

} // namespace Game
