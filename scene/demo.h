// The attract mode: the back story in captions over the night sky, on a fixed timetable.
#pragma once

#include "framework/scene_base.h"

namespace Scene {

struct Caption {
    int row;         // text row, 0..11: y = 30 + 25 * row
    int step;        // shown when frameCount = 120 * (step + 1)
    bool clearsPage; // hides every caption before showing itself
    const char* text;
};

constexpr int CaptionCount = 38;
extern const Caption CaptionTable[CaptionCount];

class Demo : public Framework::SceneBase {
public:
    Framework::SceneBase* Update() override;
    const char* Name() const override { return "Demo"; }
    void Draw() override;

    bool shown[CaptionCount] = {};
    int alpha[CaptionCount] = {};
};

} // namespace Scene
