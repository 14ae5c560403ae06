#include "scene/credit.h"

#include "framework/application.h"
#include "framework/image_catalogue.h"
#include "platform/platform.h"
#include "scene/step_fade.h"

namespace Scene {

using Framework::app;

namespace {

constexpr int Yellow[3] = {255, 255, 0};
constexpr int White[3] = {255, 255, 255};
constexpr int Red[3] = {255, 0, 0};

constexpr CreditLine Line(int x, int y, const char* text, const int (&c)[3]) { return {x, y, text, c[0], c[1], c[2]}; }

// A frame of the schedule: from line `first` to line `last` become shown, and every line
// below `hideBelow` becomes hidden.
struct Cue {
    int frame;
    int first;
    int last;
    int hideBelow;
};

// clang-format off
constexpr Cue Schedule[] = {
    {60, 0, 0, 0},      {120, 1, 1, 0},     {180, 2, 2, 0},     {240, 3, 3, 0},
    {300, 4, 4, 0},     {360, 5, 5, 0},     {420, 6, 6, 0},     {600, 7, 7, 7},
    {660, 8, 8, 0},     {720, 9, 9, 0},     {780, 10, 10, 0},   {840, 11, 11, 0},
    {900, 12, 12, 0},   {960, 13, 13, 0},   {1020, 14, 14, 0},  {1080, 15, 15, 0},
    {1140, 16, 16, 0},  {1320, 17, 17, 17}, {1380, 18, 18, 0},  {1680, 19, 21, 19},
};
// clang-format on

} // namespace

// Lines 19 to 21 share one place and read as one line in the fixed-pitch font:
// "Have a good " then NIGHT in red after twelve spaces, then the dots after eighteen.
const CreditLine CreditLines[CreditLineCount] = {
    Line(0, 0, "企画", Yellow),
    Line(32, 20, "N.Q.Z.", White),
    Line(32, 40, "KZプロジェクト", White),
    Line(0, 80, "プログラム", Yellow),
    Line(32, 100, "N.Q.Z.", White),
    Line(0, 140, "ドット絵", Yellow),
    Line(32, 160, "N.Q.Z.", White),
    Line(0, 0, "サンクス", Yellow),
    Line(32, 20, "Music with rino", White),
    Line(32, 40, "SOLA ", White),
    Line(32, 60, "ソラノオトバコ", White),
    Line(32, 80, "PICO SE BANK", White),
    Line(32, 100, "ライブラリの森", White),
    Line(32, 120, "まどろむ小鳥の庭", White),
    Line(0, 160, "スペシャルサンクス", Yellow),
    Line(32, 180, "青い灯台堂", White),
    Line(32, 200, "さいころ研究会", White),
    Line(0, 0, "製作", Yellow),
    Line(32, 20, "KZプロジェクト", White),
    Line(0, 0, "Have a good ", White),
    Line(0, 0, "            NIGHT", Red),
    Line(0, 0, "                  ...？", White),
};

Framework::SceneBase* Credit::Update()
{
    for (const Cue& cue : Schedule) {
        if (cue.frame != frameCount)
            continue;
        for (int j = 0; j < cue.hideBelow; ++j)
            shown[j] = false;
        for (int j = cue.first; j <= cue.last; ++j)
            shown[j] = true;
    }
    StepFade(shown, alpha, CreditLineCount);

    // The staff roll is the way out: the loop finishes this frame, then the program ends.
    if (app->input.buttons[Framework::Button1].state == Framework::Pressed || frameCount > 2400)
        app->running = false;
    return this;
}

void Credit::Draw()
{
    FadeIn();
    Platform::SetBlendMode(Platform::BlendNone, 0);
    Platform::DrawImage(app->screenWidth - 512, app->screenHeight - 384, Framework::credit[0].handle, Platform::Opaque);
    for (int j = 0; j < CreditLineCount; ++j) {
        if (alpha[j] <= 0)
            continue;
        const CreditLine& line = CreditLines[j];
        Platform::SetBlendMode(Platform::BlendAlpha, alpha[j]);
        Platform::DrawText(32 + line.x + SlideOffset(alpha[j]), 64 + line.y,
                           Platform::MakeColor(line.r, line.g, line.b), "%s", line.text);
    }
}

} // namespace Scene
