// Santa glides back and forth along the top of the field; drops are launched from him.
#pragma once

#include "game/moving_object.h"

namespace Game {

class Santa : public MovingObject {
public:
    explicit Santa(const PlayField& playField);
    int Init() override;
    int Update() override;
    int Draw() override;
};

} // namespace Game
