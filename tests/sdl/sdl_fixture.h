// The SDL backend drawing into an 800x600 surface through the software renderer, with helpers to
// make small test pictures and read pixels back.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

#include "backends/sdl/sdl_backend.h"

namespace SdlTest {

// Channels are plain ints in 0..255, so Near can subtract two of them and get a negative
// difference rather than a wrapped one.
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

// GoogleTest finds this through the argument's namespace, so a failed EXPECT_EQ on two colours
// prints (255, 0, 255) and not raw bytes.
inline std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

constexpr Rgb Black{0, 0, 0};
constexpr Rgb Magenta{255, 0, 255};
constexpr Rgb Red{255, 0, 0};
constexpr Rgb Blue{0, 0, 255};
constexpr Rgb Green{0, 255, 0};
constexpr Rgb White{255, 255, 255};

// Packs as 0xRRGGBB, so Magenta gives 0xFF00FF. Nothing is masked: a channel outside 0..255 would
// spill into its neighbours.
inline Platform::Color ColorOf(Rgb c) { return static_cast<Platform::Color>(c.r << 16 | c.g << 8 | c.b); }

// Blending on the software renderer rounds by its own rule; a level either way is not a fault.
inline ::testing::AssertionResult Near(Rgb actual, Rgb expected, int tolerance = 1)
{
    // Each channel is judged alone: with tolerance 1, (201, 99, 120) passes for (200, 100, 120),
    // but (202, 100, 120) fails.
    if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance)
        return ::testing::AssertionSuccess();
    std::ostringstream out;
    out << "got " << actual << ", expected " << expected;
    return ::testing::AssertionFailure() << out.str();
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    // A null `value` removes the variable for the scope. The old value is copied before the
    // change, because setenv and unsetenv may invalidate the pointer getenv returned.
    ScopedEnv(const char* name, const char* value) : name(name)
    {
        if (const char* old = std::getenv(name))
            saved = old, hadValue = true;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (hadValue)
            setenv(name, saved.c_str(), 1);
        else
            unsetenv(name);
    }

private:
    // Only the pointer is kept, so the name must outlive this object; a string literal does.
    const char* name;
    std::string saved;
    // Tells a variable that was set but empty from one that was not set at all.
    bool hadValue = false;
};

// Queues a key going down or up, as the keyboard would.
inline void PushKey(SDL_Scancode key, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = key;
    event.key.keysym.sym = SDL_GetKeyFromScancode(key);
    // A fatal assertion leaves only this helper; the calling test runs on.
    ASSERT_EQ(SDL_PushEvent(&event), 1);
}

class SdlCanvas : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time out of each other's folder.
        folder = std::filesystem::temp_directory_path() / ("mimi-sdl-test-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        surface = SDL_CreateRGBSurfaceWithFormat(0, 800, 600, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(surface, nullptr);
        ASSERT_EQ(backend.InitForSurface(surface), 0);
        backend.SetTransparentColor(255, 0, 255);
        backend.ClearScreen();
    }

    // GoogleTest calls this even when an assertion in SetUp failed, so `surface` may still be
    // null, which SDL_FreeSurface accepts. The backend ends first because it draws into that
    // surface.
    void TearDown() override
    {
        backend.EndPlatform();
        SDL_FreeSurface(surface);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // Presents on every call, so drawing queued since the last read is included. Coordinates are
    // not checked: x must be in 0..799 and y in 0..599.
    Rgb Pixel(int x, int y)
    {
        backend.PresentFrame(); // runs the queued drawing
        // The pitch counts bytes, so the row is found on a byte pointer before it is read as
        // 32-bit pixels.
        auto* row = static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch;
        std::uint32_t p = reinterpret_cast<std::uint32_t*>(row)[x];
        return {static_cast<int>(p >> 16 & 0xFF), static_cast<int>(p >> 8 & 0xFF), static_cast<int>(p & 0xFF)};
    }

    // Writes a w x h 24-bit BMP coloured by `colourAt` and returns its path.
    std::string WriteBmp(const std::string& name, int w, int h, const std::function<Rgb(int, int)>& colourAt)
    {
        SDL_Surface* image = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
        // EXPECT, since the ASSERT macros only work in functions returning void.
        EXPECT_NE(image, nullptr);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                Rgb c = colourAt(x, y);
                auto* p = static_cast<std::uint8_t*>(image->pixels) + y * image->pitch + x * 3;
                p[0] = static_cast<std::uint8_t>(c.r);
                p[1] = static_cast<std::uint8_t>(c.g);
                p[2] = static_cast<std::uint8_t>(c.b);
            }
        std::string path = (folder / name).string();
        EXPECT_EQ(SDL_SaveBMP(image, path.c_str()), 0);
        SDL_FreeSurface(image);
        return path;
    }

    // One-cell picture, loaded; returns its handle.
    int LoadPicture(int w, int h, const std::function<Rgb(int, int)>& colourAt)
    {
        // The counter gives each picture its own file, picture1.bmp, picture2.bmp and so on, so a
        // later one never overwrites an earlier one.
        std::string path = WriteBmp("picture" + std::to_string(++pictures) + ".bmp", w, h, colourAt);
        int handle = 0;
        EXPECT_EQ(backend.LoadImageDivided(path.c_str(), 1, 1, 1, w, h, &handle, 0), 0);
        return handle;
    }

    int LoadSolid(int w, int h, Rgb c)
    {
        return LoadPicture(w, h, [c](int, int) { return c; });
    }

    // Leaves blending off and brightness full, so a test sets its own modes after this call.
    void FillBackground(Rgb c)
    {
        backend.SetBlendMode(Platform::BlendNone, 0);
        backend.SetBrightness(255, 255, 255);
        backend.DrawRect(0, 0, 800, 600, ColorOf(c), 1);
    }

    std::filesystem::path folder;
    SDL_Surface* surface = nullptr;
    Platform::SdlBackend backend;
    int pictures = 0;
};

} // namespace SdlTest
