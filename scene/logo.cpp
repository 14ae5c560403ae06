#include "scene/logo.h"

#include "framework/application.h"
#include "framework/image_catalogue.h"
#include "framework/sound_catalogue.h"
#include "platform/platform.h"
#include "scene/title.h"
#include "scene/trailer.h"

namespace Scene {

using Framework::app;

Logo::Logo()
{
    // The logo and the story always run in silence, whether we come from loading or from the demo.
    Framework::StopCurrentMusic();
}

Framework::SceneBase* Logo::Update()
{
    if (app->input.buttons[Framework::Button1].state == Framework::Pressed)
        return Framework::NewScene<Title>();
    if (frameCount > 180)
        return Framework::NewScene<Trailer>();
    return this;
}

void Logo::Draw()
{
    FadeIn(); // black to white: the whole screen is white under the fade
    const int w = app->screenWidth;
    const int h = app->screenHeight;
    Platform::DrawRect(0, 0, w, h, Platform::MakeColor(255, 255, 255), Platform::Filled);
    Platform::DrawImage((w - 256) / 2, (h - 256) / 2, Framework::logo[0].handle, Platform::Opaque);
}

} // namespace Scene
