// The first screen: loads every picture and sound, one row a frame, with a percentage.
#pragma once

#include "framework/scene_base.h"

namespace Scene {

class LoadResource : public Framework::SceneBase {
public:
    Framework::SceneBase* Update() override;
    void Draw() override;

    bool imagesDone = false;
    bool soundsDone = false;
    int nextImage = 0;
    int nextSound = 0;
    int imageCount = 22;
    int soundCount = 9;

private:
    void Stop();
};

// The scene every run starts with (this one); the program's entry hands it to StartUp or WinMain.
Framework::SceneBase* FirstScene();

} // namespace Scene
