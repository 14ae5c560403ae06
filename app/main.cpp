// The game: the SDL backend under the application's start-up, frame loop and shut-down.
#include "framework/main_loop.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"
#include "scene/loading.h"

int main()
{
    Platform::SdlBackend backend;
    Platform::InstallBackend(&backend);
    const int status = Framework::WinMain(Scene::FirstScene);
    // -1 from a start-up failure leaves the process as 255.
    return status & 0xFF;
}
