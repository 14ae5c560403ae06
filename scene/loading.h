// The first screen: loads every picture and sound, one row a frame, with a percentage.
#pragma once

#include "framework/image_catalogue.h"
#include "framework/scene_base.h"
#include "framework/sound_catalogue.h"

namespace Scene {

class LoadResource : public Framework::SceneBase {
public:
    Framework::SceneBase* Update() override;
    const char* Name() const override { return "LoadResource"; }
    void Draw() override;

    bool imagesDone = false;
    bool soundsDone = false;
    int nextImage = 0;
    int nextSound = 0;
    int imageCount = Framework::ImageRowCount;
    int soundCount = Framework::SoundIndexCount;

private:
    void Stop();
};

// The scene every run starts with (this one); the program's entry hands it to StartUp or WinMain.
Framework::SceneBase* FirstScene();

} // namespace Scene
