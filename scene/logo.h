// The logo on white after loading; leads to the story screen, or to the title on button 1.
#pragma once

#include "framework/scene_base.h"

namespace Scene {

class Logo : public Framework::SceneBase {
public:
    Logo();
    Framework::SceneBase* Update() override;
    const char* Name() const override { return "Logo"; }
    void Draw() override;
};

} // namespace Scene
