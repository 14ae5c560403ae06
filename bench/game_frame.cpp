// One crowded frame of play (128 drops, 32 effects, 10 weapons live): on the record backend with its
// output discarded, the game's own cost of Update and of Draw; on the SDL software renderer (drawing
// into an 800x600 surface, run from the build folder that holds Resource/), the whole frame.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>

#include <SDL.h>

#include "framework/application.h"
#include "framework/image_catalogue.h"
#include "game/drop.h"
#include "game/effect.h"
#include "game/player.h"
#include "game/weapon.h"
#include "backends/record/record_backend.h"
#include "backends/sdl/sdl_backend.h"
#include "scene/gameplay.h"
#include "crowded_game.h"

namespace {

void CrowdedUpdate(benchmark::State& state)
{
    CrowdedGame crowd;
    state.counters["live"] = crowd.Live();
    for (auto _ : state) {
        crowd.Frame();
        state.PauseTiming();
        crowd.Restore();
        state.ResumeTiming();
    }
}
BENCHMARK(CrowdedUpdate)->Unit(benchmark::kMicrosecond);

// The timing pause alone, to subtract from CrowdedUpdate.
void PauseOverhead(benchmark::State& state)
{
    CrowdedGame crowd;
    for (auto _ : state) {
        state.PauseTiming();
        crowd.Restore();
        state.ResumeTiming();
    }
}
BENCHMARK(PauseOverhead)->Unit(benchmark::kMicrosecond);

void CrowdedDraw(benchmark::State& state)
{
    CrowdedGame crowd;
    state.counters["live"] = crowd.Live();
    for (auto _ : state)
        crowd.game->Draw();
}
BENCHMARK(CrowdedDraw)->Unit(benchmark::kMicrosecond);

// Clear, Update, Draw and present on the software renderer, as the frame loop runs them.
void CrowdedFrameSoftware(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 800, 600, 32, SDL_PIXELFORMAT_ARGB8888);
    Platform::SdlBackend sdl;
    if (!surface || sdl.InitForSurface(surface) != 0) {
        state.SkipWithError("no software renderer");
        return;
    }
    Platform::InstallBackend(&sdl);
    Platform::SetTransparentColor(255, 0, 255);
    int count = 0;
    for (int row = 0; row < Framework::ImageRowCount; ++row) {
        if (Framework::LoadImageEntry(row, count) != 0) {
            state.SkipWithError("Resource/ missing: run from the build folder");
            return;
        }
    }
    {
        CrowdedGame crowd(&sdl);
        state.counters["live"] = crowd.Live();
        for (auto _ : state) {
            Platform::ClearScreen();
            crowd.Frame();
            crowd.game->Draw();
            Platform::PresentFrame();
            state.PauseTiming();
            crowd.Restore();
            state.ResumeTiming();
        }
    }
    sdl.EndPlatform();
    SDL_FreeSurface(surface);
}
BENCHMARK(CrowdedFrameSoftware)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
