// The title menu: two characters to play and the staff roll; the attract demo after a minute.
#pragma once

#include "framework/scene_base.h"

namespace Scene {

class Title : public Framework::SceneBase {
public:
    Title();
    Framework::SceneBase* Update() override;
    const char* Name() const override { return "Title"; }
    void Draw() override;

    int selection = 0; // the highlighted menu item, 0..2
};

} // namespace Scene
