#include "scene/title.h"

#include <new>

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

bool IsPressed(int button)
{
    return app->input.buttons[button].state == Framework::Pressed;
}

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

    Framework::SceneBase* next = this;
    if (IsPressed(Framework::Button1)) {
        Framework::PlaySoundEffect(Framework::keyboardD1);
        if (selection == 2) {
            next = new (std::nothrow) Credit();
        } else {
            auto* game = new (std::nothrow) GamePlay();
            if (game != nullptr) {
                game->player->character = selection;
                game->player->Init();
            }
            next = game;
        }
    }

    // The demo wins over a choice made in the same frame; that scene never runs.
    if (IsPressed(Framework::Button5) || frameCount > 3600) {
        if (next != this)
            delete next;
        return new (std::nothrow) Demo();
    }
    return next;
}

void Title::Draw()
{
    FadeIn();
    const int w = app->screenWidth;
    const int h = app->screenHeight;
    Platform::SetBlendMode(Platform::BlendNone, 0);
    Platform::DrawImageStretched(0, 0, w, h, Framework::title[0].handle, 0);
    for (int i = 0; i < MenuItemCount; ++i) {
        const int x = w - Framework::menu[i].width;
        const int y = h - 160 + 40 * i + (app->smallWindow ? 40 : 0);
        if (i == selection) {
            Platform::SetBlendMode(Platform::BlendNone, 0);
            Platform::DrawImage(x, y, Framework::menu[i].handle, 1);
        } else {
            // The others at a quarter, pushed 32 px right so their ends fall off the screen.
            Platform::SetBlendMode(Platform::BlendAlpha, 64);
            Platform::DrawImage(x + 32, y, Framework::menu[i].handle, 1);
        }
    }
}

} // namespace Scene
