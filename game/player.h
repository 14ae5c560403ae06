// The figure the user steers along the floor: character 0 runs, jumps twice and swings a held
// weapon; character 1 cannot jump but throws two kinds of missile.
#pragma once

#include "game/moving_object.h"
#include "game/weapon.h"

namespace Game {

class Player : public MovingObject {
public:
    explicit Player(const PlayField& playField);
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Set character first (the title menu does), then Init once per game.
    int Init() override;
    int Update() override;
    int Draw() override;
    // Out of lives: weapons cleared, music stopped; only falling and landing go on.
    void Die();

    int life = 0;
    int character = 0; // 0: toki, held weapon and double jump; 1: sylphie, thrown missiles
    WeaponPool weapons;
    int acceleration = 0;
    int gravity = 0;
    bool moving = false;
    int jumpsLeft = 0;
    int maxJumps = 0;
};

} // namespace Game
