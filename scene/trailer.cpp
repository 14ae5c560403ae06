/*
 * Shows the story text over a stretched picture until Button1 is pressed or frameCount passes 300,
 * then hands over to the title scene. Update returns the scene to run next, which is this one
 * while the text stays up.
 */
#include "scene/trailer.h"

#include "framework/application.h"
#include "framework/image_catalogue.h"
#include "platform/platform.h"
#include "scene/title.h"

namespace Scene {

using Framework::app;

// Each line fits 63 bytes in Shift-JIS.
const char* const TrailerLines[TrailerLineCount] = {
    "北の果ての町「ツキノハラ」。",
    "外界から隔てられたこの地では、人と魔物が共に暮らす。",
    "それゆえ、この町では騒ぎの種が尽きることがない。",
    "",
    "「ふふん、わらわは最強の魔王！",
    "　人間も魔物も、みーんなまとめてひれ伏すがよいのじゃぞ！",
    "　今年の聖夜の主役は、わらわなのじゃからな！」",
    "",
    "ムーンランタン同人ミニゲーム",
    "ほしぞら★ころころみみこ",
    "",
    "――そして今日もまた、町の騒がしい一日が始まる。",
};

Framework::SceneBase* Trailer::Update()
{
    if (frameCount > 300 || app->input.buttons[Framework::Button1].state == Framework::Pressed)
        return Framework::NewScene<Title>();
    return this;
}

void Trailer::Draw()
{
    // No blend mode of our own: the logo left opaque drawing in force.
    FadeIn();
    const int w = app->screenWidth;
    const int h = app->screenHeight;
    Platform::DrawImageStretched(0, 0, w, h, Framework::moon[0].handle, Platform::Opaque);
    const int x0 = app->smallWindow ? 10 : 30;
    const int y0 = app->smallWindow ? 40 : 60;
    // Rows are 25 px apart and an empty line still takes its row, so the twelfth starts at y 335,
    // or 315 in the small window.
    for (int i = 0; i < TrailerLineCount; ++i)
        Platform::DrawText(x0, y0 + 25 * i, Platform::MakeColor(255, 255, 255), "%s", TrailerLines[i]);
}

} // namespace Scene
