// The crowded frame (bench/crowded_game.h) drawn by the web backend on a page's canvas, for
// bench/web/web_bench.js: bench_start loads the game's files and sets the frame up, bench_frames draws
// frames as the frame step does (clear, the game's update and draw, present). Both are exported by the
// link (backends/web/web.cmake).
#include "../crowded_game.h"
#include "framework/image_catalogue.h"
#include "framework/sound_catalogue.h"
#include "backends/web/web_backend.h"

namespace {
Platform::WebBackend backend;
CrowdedGame* crowded = nullptr;
} // namespace

extern "C" {

int bench_start()
{
    Platform::InstallBackend(&backend);
    backend.SetScreenMode(800, 600, 32, 60);
    if (backend.InitPlatform() != 0)
        return -1;
    backend.SetTransparentColor(255, 0, 255);
    int count = 0;
    for (int row = 0; row < Framework::ImageRowCount; ++row)
        if (Framework::LoadImageEntry(row, count) != 0)
            return -1;
    for (int index = 0; index < Framework::SoundIndexCount; ++index)
        if (Framework::LoadSoundEntry(index, count) != 0)
            return -1;
    crowded = new CrowdedGame(&backend);
    return crowded->Live();
}

void bench_frames(int frames)
{
    for (int i = 0; i < frames; ++i) {
        crowded->Restore();
        Platform::ClearScreen();
        crowded->Frame();
        crowded->game->Draw();
        Platform::PresentFrame();
    }
}

} // extern "C"
