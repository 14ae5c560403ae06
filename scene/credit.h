// The staff roll: the last scene; it ends the program.
#pragma once

#include "framework/scene_base.h"

namespace Scene {

struct CreditLine {
    int x; // from the text origin, before the slide
    int y;
    const char* text;
    int r, g, b;
};

constexpr int CreditLineCount = 22;
extern const CreditLine CreditLines[CreditLineCount];

class Credit : public Framework::SceneBase {
public:
    Framework::SceneBase* Update() override;
    const char* Name() const override { return "Credit"; }
    void Draw() override;

    bool shown[CreditLineCount] = {};
    int alpha[CreditLineCount] = {};
};

} // namespace Scene
