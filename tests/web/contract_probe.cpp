// The web backend linked with one call that no JavaScript library defines (web.contract): the link
// must fail on that call, and on no mimi_* call of the backend, which its libraries all define.
#include "backends/web/web_backend.h"
#include "backends/web/web_page.h"

extern "C" void probe_not_in_any_library();

int main(int argc, char**)
{
    // The backend's vtable calls every part, so each part's mimi_* functions are linked in.
    Platform::WebBackend backend;
    Platform::InstallBackend(&backend);
    if (argc > 1) {
        Platform::RunAnimationFrames(nullptr, nullptr, false);
        Platform::DrawOnScreen(true);
        static_cast<void>(Platform::PageSettings());
    }
    probe_not_in_any_library();
    return backend.InitPlatform();
}
