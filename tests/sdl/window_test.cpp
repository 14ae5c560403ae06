// The windowed start on SDL's dummy video driver: start-up rules, the picture scaled into the window,
// and the pause while the window is in the background.
#include "sdl_fixture.h"

#include <SDL_mixer.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

using namespace SdlTest;

namespace {

class Window : public ::testing::Test {
protected:
    ScopedEnv video{"SDL_VIDEODRIVER", "dummy"};
    ScopedEnv audio{"SDL_AUDIODRIVER", "dummy"};
    Platform::SdlBackend backend;

    void Start()
    {
        backend.SetWindowTitle("ほしぞら★ ころころみみこ");
        backend.SetHardwareRendering(0);
        backend.SetScreenMode(800, 600, 32, 60);
        ASSERT_EQ(backend.InitPlatform(), 0);
        ASSERT_NE(backend.Window(), nullptr);
    }

    // A window pixel after the frame was presented.
    Rgb WindowPixel(int x, int y)
    {
        SDL_Surface* shown = SDL_GetWindowSurface(backend.Window());
        EXPECT_NE(shown, nullptr);
        std::uint32_t p = 0;
        SDL_Surface* one = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Rect src{x, y, 1, 1};
        SDL_BlitSurface(shown, &src, one, nullptr);
        p = *static_cast<std::uint32_t*>(one->pixels);
        SDL_FreeSurface(one);
        return {static_cast<int>(p >> 16 & 0xFF), static_cast<int>(p >> 8 & 0xFF), static_cast<int>(p & 0xFF)};
    }
};

TEST_F(Window, StartsWithItsCaptionAndSize)
{
    Start();
    EXPECT_STREQ(SDL_GetWindowTitle(backend.Window()), "ほしぞら★ ころころみみこ");
    int w = 0, h = 0;
    SDL_GetWindowSize(backend.Window(), &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_NE(SDL_GetWindowFlags(backend.Window()) & SDL_WINDOW_RESIZABLE, 0u);
    backend.EndPlatform();
    EXPECT_EQ(backend.Window(), nullptr);
}

TEST_F(Window, InvisibleDriverOnlyWhenAskedFor)
{
    ScopedEnv noVideo{"SDL_VIDEODRIVER", nullptr};
    ScopedEnv noX{"DISPLAY", nullptr};
    ScopedEnv noWayland{"WAYLAND_DISPLAY", nullptr};
    EXPECT_NE(backend.InitPlatform(), 0);
    EXPECT_EQ(backend.Window(), nullptr);
}

TEST_F(Window, PictureScalesIntoTheWindowWithItsAspect)
{
    Start();
    const Rgb background{0, 0, 80};
    struct Case {
        int windowW, windowH;
        int insideX, insideY; // within the scaled 4x4 white block drawn at (10, 10)
        bool sharp;           // whole-number scale: the block's corner pixel is exact, its neighbour untouched
        int left, top;        // the picture's top-left corner in the window
        // clang-format off
    } cases[] = {
        {800, 600, 10, 10, true, 0, 0},
        {1600, 1200, 20, 20, true, 0, 0},
        {1000, 600, 110, 10, true, 100, 0},  // bars left and right
        {1700, 1300, 70, 70, true, 50, 50},  // whole steps while they fill most of the window
        {1200, 900, 17, 17, false, 0, 0},    // otherwise the largest fit, smoothed
        {400, 300, 6, 6, false, 0, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.windowW << "x" << c.windowH);
        SDL_SetWindowSize(backend.Window(), c.windowW, c.windowH);
        backend.PumpMessages();
        backend.ClearScreen();
        backend.DrawRect(0, 0, 800, 600, ColorOf(background), 1);
        backend.DrawRect(10, 10, 14, 14, ColorOf(White), 1);
        backend.PresentFrame();
        EXPECT_TRUE(Near(WindowPixel(c.insideX, c.insideY), White, 2));
        if (c.sharp) {
            EXPECT_EQ(WindowPixel(c.insideX - 1, c.insideY - 1), background);
        }
        EXPECT_TRUE(Near(WindowPixel(c.left + 1, c.top + 1), background, 2));
        if (c.left > 0) {
            EXPECT_EQ(WindowPixel(c.left - 1, c.top + 1), Black);
        }
        if (c.top > 0) {
            EXPECT_EQ(WindowPixel(c.left + 1, c.top - 1), Black);
        }
    }
}

// While the window is in the background PumpMessages waits; closing the window still ends it.
TEST_F(Window, BackgroundPausesUntilFocusOrQuit)
{
    Start();
    auto push = [](Uint32 type, Uint8 windowEvent) {
        SDL_Event e{};
        e.type = type;
        e.window.event = windowEvent;
        SDL_PushEvent(&e);
    };
    struct Case {
        Uint32 thenType;
        Uint8 thenEvent;
        int result;
    } cases[] = {
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED, 0},
        {SDL_QUIT, 0, 1},
    };
    for (const Case& c : cases) {
        push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
        std::thread later([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            push(c.thenType, c.thenEvent);
        });
        // An event pushed behind SDL's poll marker is only seen by the next pump, so allow a few.
        auto start = std::chrono::steady_clock::now();
        auto waited = start - start;
        int result = 0;
        for (int pumps = 0; pumps < 5 && result == 0 && waited < std::chrono::milliseconds(100); ++pumps) {
            result = backend.PumpMessages();
            waited = std::chrono::steady_clock::now() - start;
        }
        later.join();
        EXPECT_EQ(result, c.result);
        EXPECT_GE(waited, std::chrono::milliseconds(100));
    }
}

// The sound stands still with the game in the background and goes on where it was when the window is
// back in front.
TEST_F(Window, BackgroundPausesTheSoundToo)
{
    Start();
    const int effect = backend.LoadSound("Resource/sound/coin03.wav", 3, -1);
    ASSERT_GE(effect, 0) << "run in the build folder";
    backend.StartSound(effect, Platform::PlayLoop, 1);
    ASSERT_EQ(Mix_Playing(-1), 1);
    ASSERT_EQ(Mix_Paused(-1), 0);
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&lost);
    std::atomic<int> pausedMeanwhile{-1};
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        pausedMeanwhile = Mix_Paused(-1);
        SDL_Event gained = lost;
        gained.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
        SDL_PushEvent(&gained);
    });
    for (int pumps = 0; pumps < 5 && pausedMeanwhile < 0; ++pumps)
        backend.PumpMessages();
    later.join();
    EXPECT_EQ(pausedMeanwhile.load(), 1) << "the effect held while in the background";
    EXPECT_EQ(Mix_Paused(-1), 0);
    EXPECT_EQ(Mix_Playing(-1), 1) << "and going on afterwards";
}

// F11, or Enter with Alt, switches between the window and full screen; the game never sees those keys.
TEST_F(Window, F11AndAltEnterToggleFullScreen)
{
    Start();
    auto press = [](SDL_Scancode key, Uint16 mod) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = key;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    };
    auto fullScreen = [&] { return (SDL_GetWindowFlags(backend.Window()) & SDL_WINDOW_FULLSCREEN) != 0; };
    ASSERT_FALSE(fullScreen());
    press(SDL_SCANCODE_F11, KMOD_NONE);
    backend.PumpMessages();
    EXPECT_TRUE(fullScreen());
    press(SDL_SCANCODE_RETURN, KMOD_LALT);
    backend.PumpMessages();
    EXPECT_FALSE(fullScreen());
    press(SDL_SCANCODE_RETURN, KMOD_NONE); // Enter alone is only a key
    backend.PumpMessages();
    EXPECT_FALSE(fullScreen());
    EXPECT_EQ(backend.ReadPadInput(Platform::PadKeyboardAndFirstPad), 0);
}

} // namespace
