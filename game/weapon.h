// Everything that knocks out drops: the held weapon (kind 0), the straight throw (1), the lob (2)
// and a drop's attack box (3), all in the player's fixed pool of ten.
#pragma once

#include "game/moving_object.h"

namespace Game {

class Player;

enum WeaponKind : int { WeaponHeld = 0, WeaponStraight = 1, WeaponLob = 2, WeaponAttackBox = 3 };

// The held weapon's swing.
constexpr double GroundSwingStep = 0.3;
constexpr double GroundSwingEnd = 2.7052625;
constexpr double AirSwingStep = 0.4;
constexpr double AirSwingEnd = 6.28318;
constexpr double SwingReturnStep = 0.2;
// Written out as the game has them, not pi/4 and pi (DIFFERENCES.md Q5).
constexpr double QuarterTurn = 0.7853975; // written out, not pi/4
constexpr double HalfTurn = 3.14159;      // written out, not pi

class WeaponObj : public MovingObject {
public:
    WeaponObj() = default;
    int Init() override;
    int Update() override;
    int Draw() override;

    int age = 0;
    bool finished = false; // remove right after this Update
    int kind = 0;
    bool bounces = false;
    bool swinging = false;
    double angle = 0.0;
    double swingPhase = 0.0;
    int hitOffsetX = 0; // hit-box centre relative to the reference point, px
    int hitOffsetY = 0;
    MovingObject* owner = nullptr; // the player (kinds 0-2) or the drop (kind 3); not owned
    int lifetime = 0;
    bool timed = false;
    bool piercing = false;

private:
    void UpdateHeld();
    void UpdateThrown();
};

class WeaponPool {
public:
    // Every weapon of the pool moves in `field`.
    WeaponPool(Player* owner, const PlayField& field);

    // Starts a weapon in the lowest free slot, unless activeLimit counted weapons are live.
    void Spawn(int kind, MovingObject* spawner);
    void Remove(int index);
    void Update();
    void Draw();
    void Clear();

    static constexpr int Capacity = 10;
    int capacity = Capacity;
    WeaponObj objects[Capacity];
    Player* owner;
    int activeCount = 0; // live weapons of kinds 0-2
    int activeLimit = 5;
};

} // namespace Game
