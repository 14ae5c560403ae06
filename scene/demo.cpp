/*
 * Plays a timetable of captions off the scene's frame counter. Update marks the caption due on
 * this frame in `shown`, StepFade turns those flags into `alpha`, and Draw paints whatever still
 * has alpha, so a hidden caption goes on sliding and fading until it reaches zero. Button 1 leads
 * to the title; otherwise the logo follows once the timetable has run out.
 */
#include "scene/demo.h"

#include "framework/application.h"
#include "framework/image_catalogue.h"
#include "platform/platform.h"
#include "scene/logo.h"
#include "scene/step_fade.h"
#include "scene/title.h"

namespace Scene {

using Framework::app;

// The back story, seven pages. Every step differs, so at most one caption appears a frame.
const Caption CaptionTable[CaptionCount] = {
    // page 1: the two peoples
    {0, 0, true, "片や、人間（にんげん）"},
    {1, 1, false, "――命は短いが、数と知恵で大地の9割を治める者たち。"},
    {3, 2, false, "それに相対するのが、魔族（まぞく）"},
    {4, 3, false, "――魔力にすぐれ、人の100倍を生きるという者たち。"},
    {6, 4, false, "相容れぬふたつの種族は、はるか昔から"},
    {7, 5, false, "果てることのない争いを、今なお続けている。"},
    // page 2: the town
    {0, 10, true, "北の果てに、小さな町がひとつ。"},
    {1, 11, false, "かつてある魔王が築いた、外界から切り離された小さな箱庭だ。"},
    {2, 12, false, "魔王はここを城とし、手下の魔物たちと住んでいた。"},
    {4, 13, false, "やがて魔王が討たれると、町には人間たちも移り住んできた。"},
    {5, 14, false, "今では人も魔物も、肩を並べて"},
    {6, 15, false, "にぎやかで、のんびりとした毎日を送っている。"},
    // page 3: the shrine in the forest
    {0, 20, true, "町のはずれに広がる深い森の、そのまた奥に"},
    {1, 21, false, "かつての魔王をまつった、それはそれは豪華な社が建っている。"},
    {3, 22, false, "金ぴかの屋根に宝石の柱、森には似合わぬ派手な造りである。"},
    {4, 23, false, "建てた者を誰も知らない。"},
    // page 4: the voice from the shrine
    {0, 28, true, "聖夜を目前にしたある晩、その社から甲高い声が響きわたった。"},
    {2, 29, false, "「このわらわこそ、"},
    {3, 30, false, "　天にも地にも並ぶ者のおらぬ、"},
    {4, 31, false, "　最強にして無敵の大魔王、みみこ様なのじゃ！」"},
    {6, 32, false, "声の主は、とうに討たれたはずの、あの魔王であった。"},
    // page 5: the plan
    {0, 37, true, "みみこには、昔から何かと張り合ってきた宿敵の魔王がいた。"},
    {1, 38, false, "その宿敵はかつて、自らの力を八つに分けてみせたという。"},
    {2, 39, false, "「ならば、わらわは百にでも千にでも分けるのじゃ！」"},
    {4, 40, false, "負けず嫌いの魔王は、さっそく社で怪しい儀式を始めた。"},
    {6, 41, false, "儀式が終わると、まばゆい光が社をつつみ、"},
    {7, 42, false, "みみこの姿は、ふっと消えた。"},
    {9, 43, false, "かわりに夜空へと舞い上がったのは、数えきれないほどの光。"},
    {10, 44, false, "光はやがて、ひとつ残らずみみこと同じ姿に変わっていく。"},
    {11, 45, false, "――ただし、とても小さな姿に。"},
    // page 6
    {0, 50, true, "こうして、何百もの小さなみみこが生まれたのである。"},
    // page 7: the chase begins
    {0, 54, true, "このうわさは、あっという間に町中へ広まった。"},
    {1, 55, false, "ちびみみこを捕まえ、その力を我が物にしようとする者。"},
    {3, 56, false, "かわいいからと、全員まとめてお持ち帰りをたくらむ者。"},
    {4, 57, false, "町の平和を守るため、しぶしぶ退治を引き受ける者。"},
    {5, 58, false, "お祭りさわぎだと思って、とりあえずついて行く者。"},
    {7, 59, false, "理由は人それぞれだが、"},
    {8, 60, false, "今宵、小さなみみこたちをめぐる大争奪戦が、幕を開ける！"},
};

Framework::SceneBase* Demo::Update()
{
    for (const Caption& caption : CaptionTable) {
        // Step 10, for example, falls due at frame 120 * 11 = 1320. Step 0 waits for frame 120, so
        // the scene opens on the bare sky.
        if (120 * (caption.step + 1) != frameCount)
            continue;
        // The page is cleared before the new caption is set, or the caption would hide itself. The
        // old lines are still fading out while the new first line fades in.
        if (caption.clearsPage)
            for (bool& s : shown)
                s = false;
        // The index comes from the caption's address, so the loop variable must stay a reference
        // into the table.
        shown[&caption - CaptionTable] = true;
        break;
    }
    StepFade(shown, alpha, CaptionCount);

    if (app->input.buttons[Framework::Button1].state == Framework::Pressed)
        return Framework::NewScene<Title>();
    // The last caption, step 60, appears at frame 7320, which leaves 600 frames to read it. A
    // later step added to the table needs a later limit here.
    if (frameCount > 7920)
        return Framework::NewScene<Logo>();
    return this;
}

void Demo::Draw()
{
    FadeIn();
    Platform::SetBlendMode(Platform::BlendNone, 0);
    Platform::DrawImageStretched(0, 0, app->screenWidth, app->screenHeight, Framework::moon[0].handle,
                                 Platform::Opaque);
    for (int j = 0; j < CaptionCount; ++j) {
        if (alpha[j] <= 0)
            continue;
        // 4x: the platform clamps to 255, so a caption is opaque from alpha 64 while it still slides.
        Platform::SetBlendMode(Platform::BlendAlpha, 4 * alpha[j]);
        // At alpha 8 a caption stands at x = 10 + 31 = 41, and it has slid left to 10 by alpha
        // 255.
        Platform::DrawText(10 + SlideOffset(alpha[j]), 30 + 25 * CaptionTable[j].row,
                           Platform::MakeColor(255, 255, 255), "%s", CaptionTable[j].text);
    }
}

} // namespace Scene
