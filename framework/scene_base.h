// Base of every screen: Run reads the input, updates, draws and counts one frame.
#pragma once

namespace Framework {

class SceneBase {
public:
    virtual ~SceneBase() = default;
    // One frame; returns the scene for the next frame (this, a new scene, or null to end the program).
    virtual SceneBase* Run();
    virtual void Draw() {}
    virtual SceneBase* Update() { return this; }

    int frameCount = 0;

protected:
    // The fade-in every scene but the loading screen starts its Draw with: black to full in 32 frames.
    void FadeIn() const;
};

} // namespace Framework
