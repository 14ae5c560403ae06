#include "scene/title.h"

#include <memory>

#include "framework/application.h"
#include "framework/image_catalogue.h"
#include "framework/sound_catalogue.h"
#include "game/player.h"
#include "platform/platform.h"
#include "scene/credit.h"
#include "scene/demo.h"
#include "scene/gameplay.h"

namespace Scene {

using Framework::app;

namespace {

constexpr int MenuItemCount = 3; // two characters and the staff roll; menu cell 3 is not drawn

bool IsPressed(int button) { return app->input.buttons[button].state == Framework::Pressed; }

} // namespace

Title::Title()
{
    // Every way in restarts the title music from its beginning.
    Framework::SwitchMusic(&Framework::morobito_l);
}

Framework::SceneBase* Title::Update()
{
    if (IsPressed(Framework::Up)) {
        Framework::PlaySoundEffect(Framework::keyboardD1);
        --selection;
    } else if (IsPressed(Framework::Down)) {
        Framework::PlaySoundEffect(Framework::keyboardD1);
        ++selection;
    }
    if (selection < 0)
        selection = MenuItemCount - 1;
    else if (selection >= MenuItemCount)
        selection = 0;

    // The scene chosen this frame; the demo below wins over it, and then it never runs
    // (DIFFERENCES.md Q3).
    std::unique_ptr<Framework::SceneBase> chosen;
    bool choiceFailed = false;
    if (IsPressed(Framework::Button1)) {
        Framework::PlaySoundEffect(Framework::keyboardD1);
        if (selection == 2) {
            chosen.reset(Framework::NewScene<Credit>());
        } else if (GamePlay* game = Framework::NewScene<GamePlay>()) {
            game->player.character = selection;
            game->player.Init();
            chosen.reset(game);
        }
        choiceFailed = !chosen;
    }

    if (IsPressed(Framework::Button5) || frameCount > 3600)
        return Framework::NewScene<Demo>();
    if (choiceFailed)
        return nullptr;
    return chosen ? chosen.release() : this;
}

void Title::Draw()
{
    FadeIn();
    const int w = app->screenWidth;
    const int h = app->screenHeight;
    Platform::SetBlendMode(Platform::BlendNone, 0);
    Platform::DrawImageStretched(0, 0, w, h, Framework::title[0].handle, Platform::Opaque);
    for (int i = 0; i < MenuItemCount; ++i) {
        const int x = w - Framework::menu[i].width;
        const int y = h - 160 + 40 * i + (app->smallWindow ? 40 : 0);
        if (i == selection) {
            Platform::SetBlendMode(Platform::BlendNone, 0);
            Platform::DrawImage(x, y, Framework::menu[i].handle, Platform::Transparent);
        } else {
            // The others at a quarter, pushed 32 px right so their ends fall off the screen.
            Platform::SetBlendMode(Platform::BlendAlpha, 64);
            Platform::DrawImage(x + 32, y, Framework::menu[i].handle, Platform::Transparent);
        }
    }
}

} // namespace Scene
