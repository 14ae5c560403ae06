// The crowded frame three ways, side by side, for bench/speed.sh:
//   Whole:  clear, the game's Update and Draw through the SDL backend, present (software renderer
//           into an 800x600 surface, dummy video driver);
//   Floor:  the very SDL calls that frame made, recorded once and replayed straight on SDL, with no
//           game and no backend in between: what the frame costs SDL itself;
//   Logic:  the game's Update and Draw on the record backend with its output discarded.
// The SDL calls are caught with the linker's --wrap (see bench/CMakeLists.txt), so the backend runs
// unchanged. Run from the build folder (Resource/).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <type_traits>
#include <variant>
#include <vector>

#include <SDL.h>

#include "crowded_game.h"
#include "backends/sdl/sdl_backend.h"

namespace {

// The rectangles are stored by value because the caller's pointers need not last until the replay.
// The flags remember a null pointer, which SDL takes as the whole texture or the whole target. The
// texture is only pointed at, so it must outlive the recording.
struct Copy {
    SDL_Texture* texture;
    bool hasSrc, hasDst;
    SDL_Rect src, dst;
};
struct CopyF {
    SDL_Texture* texture;
    bool hasSrc, hasDst;
    SDL_Rect src;
    SDL_FRect dst;
};
// A null centre has its own meaning for SDL, turning about the middle of dst, so hasCentre keeps
// it apart from a centre at (0, 0).
struct CopyExF {
    SDL_Texture* texture;
    bool hasSrc, hasDst, hasCentre;
    SDL_Rect src;
    SDL_FRect dst;
    double angle;
    SDL_FPoint centre;
    SDL_RendererFlip flip;
};
// Texture state is recorded along with the copies, since each copy depends on the modulation and
// blending in force at that moment.
struct ColorMod {
    SDL_Texture* texture;
    Uint8 r, g, b;
};
struct AlphaMod {
    SDL_Texture* texture;
    Uint8 a;
};
struct TextureBlend {
    SDL_Texture* texture;
    SDL_BlendMode mode;
};
struct DrawColor {
    Uint8 r, g, b, a;
};
struct DrawBlend {
    SDL_BlendMode mode;
};
// Without a rectangle SDL fills the whole target.
struct FillRect {
    bool hasRect;
    SDL_Rect rect;
};
struct OutlineRect {
    bool hasRect;
    SDL_Rect rect;
};
// These two carry no data: the type held by the variant says which call it was.
struct Clear {};
struct Present {};
using Call = std::variant<Copy, CopyF, CopyExF, ColorMod, AlphaMod, TextureBlend, DrawColor, DrawBlend, FillRect,
                          OutlineRect, Clear, Present>;

// True only while Floor captures its one frame; at other times the wrappers just test it and
// forward the call.
bool recording = false;
// Kept in call order, which the replay must follow for state changes to reach the right draws.
std::vector<Call> recorded;
// Stored once rather than in each Call, so the replay assumes that the frame used a single
// renderer.
SDL_Renderer* recordedRenderer = nullptr; // the renderer the backend drew with

} // namespace

extern "C" {
// With --wrap, the linker sends calls to SDL_RenderCopy to __wrap_SDL_RenderCopy and resolves
// __real_SDL_RenderCopy to SDL's own function. C linkage carries no parameter types, so these
// declarations must match SDL's by hand.
int __real_SDL_RenderCopy(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_Rect*);
int __real_SDL_RenderCopyF(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_FRect*);
int __real_SDL_RenderCopyExF(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_FRect*, double, const SDL_FPoint*,
                             SDL_RendererFlip);
int __real_SDL_SetTextureColorMod(SDL_Texture*, Uint8, Uint8, Uint8);
int __real_SDL_SetTextureAlphaMod(SDL_Texture*, Uint8);
int __real_SDL_SetTextureBlendMode(SDL_Texture*, SDL_BlendMode);
int __real_SDL_SetRenderDrawColor(SDL_Renderer*, Uint8, Uint8, Uint8, Uint8);
int __real_SDL_SetRenderDrawBlendMode(SDL_Renderer*, SDL_BlendMode);
int __real_SDL_RenderFillRect(SDL_Renderer*, const SDL_Rect*);
int __real_SDL_RenderDrawRect(SDL_Renderer*, const SDL_Rect*);
int __real_SDL_RenderClear(SDL_Renderer*);
void __real_SDL_RenderPresent(SDL_Renderer*);

// Each wrapper notes its arguments when recording, then forwards them unchanged and returns SDL's
// result, so the backend behaves the same either way.
int __wrap_SDL_RenderCopy(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* s, const SDL_Rect* d)
{
    if (recording)
        recordedRenderer = r;
    // A null rectangle is stored as zeros with its flag false; the zeros are never passed on.
    if (recording)
        recorded.push_back(Copy{t, s != nullptr, d != nullptr, s ? *s : SDL_Rect{}, d ? *d : SDL_Rect{}});
    return __real_SDL_RenderCopy(r, t, s, d);
}
int __wrap_SDL_RenderCopyF(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* s, const SDL_FRect* d)
{
    if (recording)
        recordedRenderer = r;
    if (recording)
        recorded.push_back(CopyF{t, s != nullptr, d != nullptr, s ? *s : SDL_Rect{}, d ? *d : SDL_FRect{}});
    return __real_SDL_RenderCopyF(r, t, s, d);
}
int __wrap_SDL_RenderCopyExF(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* s, const SDL_FRect* d, double angle,
                             const SDL_FPoint* c, SDL_RendererFlip flip)
{
    if (recording)
        recordedRenderer = r;
    if (recording)
        recorded.push_back(CopyExF{t, s != nullptr, d != nullptr, c != nullptr, s ? *s : SDL_Rect{},
                                   d ? *d : SDL_FRect{}, angle, c ? *c : SDL_FPoint{}, flip});
    return __real_SDL_RenderCopyExF(r, t, s, d, angle, c, flip);
}
// The texture calls have no renderer argument, so they leave recordedRenderer alone.
int __wrap_SDL_SetTextureColorMod(SDL_Texture* t, Uint8 r, Uint8 g, Uint8 b)
{
    if (recording)
        recorded.push_back(ColorMod{t, r, g, b});
    return __real_SDL_SetTextureColorMod(t, r, g, b);
}
int __wrap_SDL_SetTextureAlphaMod(SDL_Texture* t, Uint8 a)
{
    if (recording)
        recorded.push_back(AlphaMod{t, a});
    return __real_SDL_SetTextureAlphaMod(t, a);
}
int __wrap_SDL_SetTextureBlendMode(SDL_Texture* t, SDL_BlendMode m)
{
    if (recording)
        recorded.push_back(TextureBlend{t, m});
    return __real_SDL_SetTextureBlendMode(t, m);
}
int __wrap_SDL_SetRenderDrawColor(SDL_Renderer* r, Uint8 red, Uint8 g, Uint8 b, Uint8 a)
{
    if (recording)
        recordedRenderer = r;
    if (recording)
        recorded.push_back(DrawColor{red, g, b, a});
    return __real_SDL_SetRenderDrawColor(r, red, g, b, a);
}
int __wrap_SDL_SetRenderDrawBlendMode(SDL_Renderer* r, SDL_BlendMode m)
{
    if (recording)
        recordedRenderer = r;
    if (recording)
        recorded.push_back(DrawBlend{m});
    return __real_SDL_SetRenderDrawBlendMode(r, m);
}
int __wrap_SDL_RenderFillRect(SDL_Renderer* r, const SDL_Rect* rect)
{
    if (recording)
        recordedRenderer = r;
    if (recording)
        recorded.push_back(FillRect{rect != nullptr, rect ? *rect : SDL_Rect{}});
    return __real_SDL_RenderFillRect(r, rect);
}
int __wrap_SDL_RenderDrawRect(SDL_Renderer* r, const SDL_Rect* rect)
{
    if (recording)
        recordedRenderer = r;
    if (recording)
        recorded.push_back(OutlineRect{rect != nullptr, rect ? *rect : SDL_Rect{}});
    return __real_SDL_RenderDrawRect(r, rect);
}
int __wrap_SDL_RenderClear(SDL_Renderer* r)
{
    if (recording)
        recordedRenderer = r;
    if (recording)
        recorded.push_back(Clear{});
    return __real_SDL_RenderClear(r);
}
void __wrap_SDL_RenderPresent(SDL_Renderer* r)
{
    if (recording)
        recordedRenderer = r;
    if (recording)
        recorded.push_back(Present{});
    __real_SDL_RenderPresent(r);
}
} // extern "C"

namespace {

// Goes through the __real_ names, so a replay bypasses the wrappers: it pays for no recording test
// and cannot append to the list it is walking.
void Replay(SDL_Renderer* renderer, const std::vector<Call>& calls)
{
    for (const Call& call : calls) {
        // The branches must be if constexpr: the lambda is compiled once per call type, and a
        // plain if would look for members such as c.texture in Clear.
        std::visit(
            [renderer](const auto& c) {
                using T = std::decay_t<decltype(c)>;
                // The flags turn back into null pointers here. c refers to the element in the
                // list, so the addresses stay good for the whole call.
                if constexpr (std::is_same_v<T, Copy>)
                    __real_SDL_RenderCopy(renderer, c.texture, c.hasSrc ? &c.src : nullptr,
                                          c.hasDst ? &c.dst : nullptr);
                else if constexpr (std::is_same_v<T, CopyF>)
                    __real_SDL_RenderCopyF(renderer, c.texture, c.hasSrc ? &c.src : nullptr,
                                           c.hasDst ? &c.dst : nullptr);
                else if constexpr (std::is_same_v<T, CopyExF>)
                    __real_SDL_RenderCopyExF(renderer, c.texture, c.hasSrc ? &c.src : nullptr,
                                             c.hasDst ? &c.dst : nullptr, c.angle, c.hasCentre ? &c.centre : nullptr,
                                             c.flip);
                else if constexpr (std::is_same_v<T, ColorMod>)
                    __real_SDL_SetTextureColorMod(c.texture, c.r, c.g, c.b);
                else if constexpr (std::is_same_v<T, AlphaMod>)
                    __real_SDL_SetTextureAlphaMod(c.texture, c.a);
                else if constexpr (std::is_same_v<T, TextureBlend>)
                    __real_SDL_SetTextureBlendMode(c.texture, c.mode);
                else if constexpr (std::is_same_v<T, DrawColor>)
                    __real_SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
                else if constexpr (std::is_same_v<T, DrawBlend>)
                    __real_SDL_SetRenderDrawBlendMode(renderer, c.mode);
                else if constexpr (std::is_same_v<T, FillRect>)
                    __real_SDL_RenderFillRect(renderer, c.hasRect ? &c.rect : nullptr);
                else if constexpr (std::is_same_v<T, OutlineRect>)
                    __real_SDL_RenderDrawRect(renderer, c.hasRect ? &c.rect : nullptr);
                else if constexpr (std::is_same_v<T, Clear>)
                    __real_SDL_RenderClear(renderer);
                else
                    __real_SDL_RenderPresent(renderer);
            },
            call);
    }
}

// The SDL backend on a software renderer drawing into an 800x600 surface, with the game's pictures.
struct SoftwareSdl {
    SoftwareSdl()
    {
        // The final 0 keeps a driver already chosen in the environment.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        surface = SDL_CreateRGBSurfaceWithFormat(0, 800, 600, 32, SDL_PIXELFORMAT_ARGB8888);
        ok = surface && sdl.InitForSurface(surface) == 0;
        if (!ok)
            return;
        // Installed before the pictures are loaded so that they go to this backend, with the
        // transparent colour set ahead of them.
        Platform::InstallBackend(&sdl);
        Platform::SetTransparentColor(255, 0, 255);
        int count = 0;
        // The first picture that fails ends the loop with ok false, and the benchmarks then skip
        // themselves.
        for (int row = 0; row < Framework::ImageRowCount && ok; ++row)
            ok = Framework::LoadImageEntry(row, count) == 0;
    }
    ~SoftwareSdl()
    {
        // The backend is shut down before the surface it draws into is freed.
        sdl.EndPlatform();
        SDL_FreeSurface(surface);
    }
    SDL_Surface* surface = nullptr;
    Platform::SdlBackend sdl;
    bool ok = false;
};

// One frame as the loop would run it. It leaves the game advanced, so callers restore the crowd
// themselves before the next frame.
void WholeFrame(CrowdedGame& crowd)
{
    Platform::ClearScreen();
    crowd.Frame();
    crowd.game->Draw();
    Platform::PresentFrame();
}

void Whole(benchmark::State& state)
{
    SoftwareSdl sdl;
    if (!sdl.ok) {
        state.SkipWithError("no software renderer or no Resource/ (run from the build folder)");
        return;
    }
    // Declared after sdl and therefore destroyed first: its destructor uninstalls the backend
    // while that still exists.
    CrowdedGame crowd(&sdl.sdl);
    WholeFrame(crowd); // the text cache fills
    crowd.Restore();
    state.counters["live"] = crowd.Live();
    // Set to 0 so that this benchmark reports the same counters as Floor.
    state.counters["calls"] = 0;
    for (auto _ : state) {
        WholeFrame(crowd);
        // Putting the crowd back is kept out of the measured time, though the pause itself has a
        // cost, which PauseCost measures.
        state.PauseTiming();
        crowd.Restore();
        state.ResumeTiming();
    }
}
BENCHMARK(Whole)->Unit(benchmark::kMicrosecond);

void Floor(benchmark::State& state)
{
    SoftwareSdl sdl;
    if (!sdl.ok) {
        state.SkipWithError("no software renderer or no Resource/ (run from the build folder)");
        return;
    }
    CrowdedGame crowd(&sdl.sdl);
    // An unrecorded frame first, so that the recording shows a steady frame rather than one that
    // is still filling the text cache.
    WholeFrame(crowd);
    crowd.Restore();
    // The library may run this function several times while it settles on an iteration count;
    // without the clear, each run would add another frame to the list.
    recorded.clear();
    recording = true;
    WholeFrame(crowd);
    recording = false;
    // The length of the list is the number of wrapped SDL calls in one frame; calls to SDL
    // functions that are not wrapped are not counted.
    state.counters["calls"] = static_cast<double>(recorded.size());
    state.counters["live"] = crowd.Live();
    // No pause is needed here, because a replay leaves the game's objects untouched and there is
    // nothing to restore.
    for (auto _ : state)
        Replay(recordedRenderer, recorded);
}
BENCHMARK(Floor)->Unit(benchmark::kMicrosecond);

// The game's own Update and Draw, on the record backend writing nothing.
void Logic(benchmark::State& state)
{
    // Built without an argument, the crowd installs its own record backend, so this needs neither
    // a surface nor the pictures.
    CrowdedGame crowd;
    state.counters["live"] = crowd.Live();
    state.counters["calls"] = 0;
    for (auto _ : state) {
        crowd.Frame();
        crowd.game->Draw();
        state.PauseTiming();
        crowd.Restore();
        state.ResumeTiming();
    }
}
BENCHMARK(Logic)->Unit(benchmark::kMicrosecond);

// What PauseTiming and ResumeTiming cost by themselves, to take off Whole and Logic.
void PauseCost(benchmark::State& state)
{
    state.counters["live"] = 0;
    state.counters["calls"] = 0;
    // The body is just the pause and resume pair, without Restore, since Whole and Logic do their
    // restoring while the clock is stopped.
    for (auto _ : state) {
        state.PauseTiming();
        state.ResumeTiming();
    }
}
BENCHMARK(PauseCost)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
