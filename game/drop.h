// The drops Santa lets fall: flung up, tumbling, then sinking slowly with now and then a random
// action; they crash harmlessly when falling fast, or lie on the floor and burst.
#pragma once

#include "game/moving_object.h"

namespace Game {

class DropPool;
class EffectPool;
class Santa;
class WeaponPool;

class DropObj : public MovingObject {
public:
    DropObj() = default;
    int Init() override;
    int Update() override;
    int Draw() override;
    // Init, then fling the drop up from behind Santa with its random traits.
    void Launch(const Santa& santa);

    int age = 0;
    int alpha = 0;         // fades on the floor; bursts at 128 or less
    bool freeFall = false; // under the full fall-speed limit
    int slowStartAge = 0;  // age at which the slow descent begins
    int attackTimer = 0;   // frames left standing still in the attack pose
    int slowFallSpeed = 0; // fall-speed limit of the slow descent
    bool talking = false;  // speech balloon, double value
    int talkCell = 0;
    int value = 0;                    // points when knocked out
    EffectPool* effectPool = nullptr; // not owned
    DropPool* pool = nullptr;         // not owned
    WeaponPool* weaponPool = nullptr; // not owned

private:
    void RandomAction();
};

class DropPool {
public:
    // Every drop of the pool falls in `field`.
    explicit DropPool(const PlayField& field);
    DropPool(const DropPool&) = delete;
    DropPool& operator=(const DropPool&) = delete;

    // Launches the lowest free drop from Santa; -1 when all are in play.
    int Spawn(const Santa& santa);
    // Clears the frame's counters, then updates every active drop in slot order.
    void UpdateAll();
    // Links the pool and every drop to the scene's effect pool and the player's weapon pool.
    void Link(EffectPool* effects, WeaponPool* weapons);

    int hitsThisFrame = 0;
    int burstsThisFrame = 0;
    int scoreThisFrame = 0;
    int launchCount = 0;
    static constexpr int Capacity = 128;
    int capacity = Capacity;
    DropObj objects[Capacity];
    EffectPool* effectPool = nullptr; // not owned
    WeaponPool* weaponPool = nullptr; // not owned
};

} // namespace Game
