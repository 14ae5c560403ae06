// Base of every screen: Run reads the input, updates, draws and counts one frame.
#pragma once

#include <new>

namespace Framework {

class SceneBase {
public:
    virtual ~SceneBase() = default;
    // One frame; returns the scene for the next frame (this, a new scene, or null to end the program).
    virtual SceneBase* Run();
    virtual void Draw() {}
    virtual SceneBase* Update() { return this; }
    // For the application's event log: the scene's name, and what it has to say when it ends ("" for
    // nothing).
    virtual const char* Name() const = 0;
    virtual void Summary(char* text, int size) const;

    int frameCount = 0;

protected:
    // The fade-in every scene but the loading screen starts its Draw with: black to full in 32 frames.
    void FadeIn() const;
};

// Says on standard error that the next scene could not be made and sets a failure exit status.
void SceneNotMade();

// The one way a scene is made: with new (std::nothrow). When memory runs out it reports through
// SceneNotMade and returns null, which, returned from Update, ends the program at once
// (DIFFERENCES.md D8).
template <class S>
S* NewScene()
{
    S* scene = new (std::nothrow) S();
    if (!scene)
        SceneNotMade();
    return scene;
}

} // namespace Framework
