// The story screen between the logo and the title: twelve lines over the night sky.
#pragma once

#include "framework/scene_base.h"

namespace Scene {

constexpr int TrailerLineCount = 12;
// The story, UTF-8; an empty line draws nothing.
extern const char* const TrailerLines[TrailerLineCount];

class Trailer : public Framework::SceneBase {
public:
    Framework::SceneBase* Update() override;
    const char* Name() const override { return "Trailer"; }
    void Draw() override;
};

} // namespace Scene
