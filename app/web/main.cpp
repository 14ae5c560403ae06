// The game in a browser: the web backend under the same start-up, frame step and shut-down as on the
// desktop, the step called from the page's animation frames. Settings come from the page address.
#include <fstream>

#include "app/web/page_settings.h"
#include "framework/application.h"
#include "framework/main_loop.h"
#include "platform/platform.h"
#include "backends/web/page.h"
#include "backends/web/web_backend.h"
#include "scene/loading.h"

namespace {
Platform::WebBackend backend;
constexpr const char* SettingsFile = "/Mimi.ini";
} // namespace

int main()
{
    Platform::InstallBackend(&backend);
    std::ofstream(SettingsFile) << IniFromPageSettings(Platform::PageSettings());
    Framework::app->configPathOverride = SettingsFile;
    if (Framework::StartUp(Scene::FirstScene) != 0)
        return 1;
    Platform::RunAnimationFrames(Framework::FrameStep, Framework::ShutDown);
    return 0;
}
