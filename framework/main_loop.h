// The program's run in three parts, so that a desktop loop and a browser's animation-frame callback
// drive the same frames:
//
//     if (StartUp(Scene::FirstScene) != 0)   // settings, platform start, first scene
//         return -1;
//     while (FrameStep()) {}                 // the desktop; a browser calls FrameStep once per callback
//     return ShutDown();                     // platform end, exit status
//
// WinMain is exactly that loop.
#pragma once

#include "framework/application.h"

namespace Framework {

// PreInitLibrary, then InitLibrary with firstScene as the scene to start with. On a failure it shows
// the "Init Error" message box and returns -1 (the platform is not shut down then, and FrameStep must
// not be called); 0 otherwise.
int StartUp(SceneFactory firstScene);

// One pass of the frame loop. Sleeps a millisecond, then, if the frame timer says a frame is due:
// clears the screen, runs the current scene (which may hand over to another), presents the frame
// unless half drawing skips it, counts the frame and pumps the platform's messages. If no frame is
// due it sleeps through most of the wait instead and draws nothing. A step that is not `shown` (its
// picture would be covered by the next one's before the screen shows it) runs the same but neither
// clears, draws nor presents.
//
// Returns true while the program goes on, false once it ends: a scene returned no scene (that frame is
// not presented), a scene cleared `running` (its frame was finished), the window was closed or Escape
// is down. After false, every later call returns false at once without touching the platform, so a
// late callback is harmless; call ShutDown next.
//
// The pacing (a frame at least 16 ms after the last one starts, unless free running) and the FPS
// figure follow from the platform's clock, not from how often FrameStep is called: a caller that calls
// faster only gets more passes without a frame. The sleeps are the backend's; a backend that cannot
// block (a browser) may return from them at once.
bool FrameStep(bool shown = true);

// EndPlatform; returns the exit status: 0, or nonzero once a resource failed to load.
int ShutDown();

// The whole program on the desktop: StartUp, FrameStep until it says stop, ShutDown. Returns the exit
// code: ShutDown's status, or -1 on a start-up failure.
int WinMain(SceneFactory firstScene);

} // namespace Framework
