#include "scene/loading.h"

#include <new>

#include "framework/application.h"
#include "framework/image_catalogue.h"
#include "framework/sound_catalogue.h"
#include "platform/platform.h"
#include "scene/logo.h"

namespace Scene {

using Framework::app;

Framework::SceneBase* LoadResource::Update()
{
    if (!imagesDone) {
        if (Framework::LoadImageEntry(nextImage, imageCount) != 0)
            app->running = false;
        if (++nextImage >= imageCount)
            imagesDone = true;
        return this;
    }
    if (!soundsDone) {
        if (Framework::LoadSoundEntry(nextSound, soundCount) != 0)
            app->running = false;
        if (++nextSound >= soundCount)
            soundsDone = true;
        return this;
    }
    // S held when loading ends keeps this screen until the key is up.
    if (app->input->buttons[Framework::Button5].state == Framework::Off)
        return new (std::nothrow) Logo();
    return this;
}

void LoadResource::Draw()
{
    Platform::SetBlendMode(Platform::BlendNone, 0);
    const int percent = (nextSound + nextImage) * 100 / (soundCount + imageCount);
    Platform::DrawText(0, 0, Platform::MakeColor(255, 255, 255), "Now Loading... %3d%%", percent);
}

} // namespace Scene
