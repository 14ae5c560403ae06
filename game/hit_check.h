// The only contact test of the game: live weapons against live drops.
#pragma once

namespace Game {

class DropObj;
class DropPool;
class EffectPool;
class WeaponObj;
class WeaponPool;

// A box in whole field pixels.
struct HitBox {
    int left;
    int top;
    int width;
    int height;
};

HitBox WeaponHitBox(const WeaponObj& weapon);
HitBox DropHitBox(const DropObj& drop);
// Boxes that only share an edge do not overlap; an empty box overlaps nothing.
bool Overlaps(const HitBox& a, const HitBox& b);

// Knocks out every drop a weapon's box overlaps (a star where it was), removes the weapons that
// are used up, and adds the frame's hits and points to the drop pool.
void CheckHits(WeaponPool& weapons, DropPool& drops, EffectPool& effects);

} // namespace Game
