// Short animations: a star where a drop is knocked out, a ring where one bursts, an explosion
// where one crashes.
#pragma once

#include "game/moving_object.h"

namespace Game {

enum EffectKind : int { EffectKnockOut = 0, EffectBurst = 1, EffectCrash = 2 };

class EffectObj : public MovingObject {
public:
    EffectObj();
    int Init() override;
    int Update() override;
    int Draw() override;

    int phase = 0;       // ends once it has reached 256
    double growth = 0.4; // added to scale next frame
    int kind = 0;
};

class EffectPool {
public:
    // Every effect of the pool is drawn on `field`.
    explicit EffectPool(const PlayField& field);
    // Starts an effect at a field pixel position in the lowest free slot; -1 when all are busy.
    int Spawn(int pixelX, int pixelY, int kind);

    static constexpr int Capacity = 32;
    int capacity = Capacity;
    EffectObj objects[Capacity];
};

} // namespace Game
