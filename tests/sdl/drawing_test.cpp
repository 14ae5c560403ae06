// Pixels the SDL backend draws: colour key, brightness, blend modes, rectangles, placement of
// rotated, mirrored, scaled and stretched cells.
#include "sdl_fixture.h"

#include <vector>

using namespace SdlTest;
using Platform::BlendAdd;
using Platform::BlendAlpha;
using Platform::BlendNone;

namespace {

// Angles are given in radians, so pi turns a picture half way round and HalfTurn / 2 is the
// quarter turn of the placement cases.
constexpr double HalfTurn = 3.14159265358979323846;

class Drawing : public SdlCanvas {};

// The magenta pixel of a picture shows only when the draw asks for no transparency.
TEST_F(Drawing, ColourKeyOnlyWhenTransparencyAsked)
{
    // Grey differs from black and from both picture colours, so a pixel that was skipped can be
    // told from one drawn in any of them.
    const Rgb grey{64, 64, 64};
    // At parameter 255 alpha blending replaces the background, so it gives the same colours as no
    // blending. Adding sums each channel and stops at 255: red over grey gives 64 + 255, held at
    // 255, while the other two channels stay 64 + 0 = 64.
    struct Case {
        int mode, parameter, transparent;
        Rgb atMagenta, atRed;
    } cases[] = {
        {BlendNone, 255, 0, Magenta, Red},
        {BlendNone, 255, 1, grey, Red},
        {BlendAlpha, 255, 0, Magenta, Red},
        {BlendAlpha, 255, 1, grey, Red},
        {BlendAdd, 255, 0, {255, 64, 255}, {255, 64, 64}},
        {BlendAdd, 255, 1, grey, {255, 64, 64}},
    };
    int picture = LoadPicture(2, 1, [](int x, int) { return x == 0 ? Magenta : Red; });
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", transparent " << c.transparent);
        // Adding reads what is already on the canvas, so the background is repainted for each
        // case; otherwise the previous case's pixels would enter the sum.
        FillBackground(grey);
        backend.SetBlendMode(c.mode, c.parameter);
        backend.DrawImage(10, 10, picture, c.transparent);
        EXPECT_EQ(Pixel(10, 10), c.atMagenta);
        EXPECT_EQ(Pixel(11, 10), c.atRed);
    }
}

// Each draw kind paints a patch of `colour` at (20, 20)..(23, 23) under the current state.
struct DrawKind {
    const char* name;
    // The image kinds ignore `colour` and show the picture's own pixels, and only the rectangle
    // uses the argument. The caller must therefore load the picture in the same colour it passes
    // here, or the kinds cannot share one expected value.
    std::function<void(Platform::SdlBackend&, int picture, Rgb colour)> draw;
};

// The kinds share the pixels 20..23 but not their whole extent: the stretched image doubles a 4x4
// picture to 20..27. The rotated one is centred on (22, 22), and a half turn or mirroring leaves a
// solid square looking the same. A probe at (21, 21) is inside all of them.
std::vector<DrawKind> DrawKinds()
{
    return {
        {"image", [](Platform::SdlBackend& b, int picture, Rgb) { b.DrawImage(20, 20, picture, 1); }},
        {"stretched image",
         [](Platform::SdlBackend& b, int picture, Rgb) { b.DrawImageStretched(20, 20, 28, 28, picture, 0); }},
        {"rotated image",
         [](Platform::SdlBackend& b, int picture, Rgb) { b.DrawImageRotated(22, 22, 1.0, HalfTurn, picture, 1, 1); }},
        {"rectangle", [](Platform::SdlBackend& b, int, Rgb colour) { b.DrawRect(20, 20, 24, 24, ColorOf(colour), 1); }},
    };
}

// Runs one table through every draw kind, so a change to how one of them applies brightness shows
// up under that kind's name in the trace.
TEST_F(Drawing, BrightnessMultipliesEveryKindOfDraw)
{
    const Rgb colour{200, 100, 50};
    // Each channel is scaled by brightness / 255 on its own. With 128, 255, 0 the colour 200, 100,
    // 50 becomes 200 * 128 / 255 = 100.4, then 100 unchanged, then 0.
    struct Case {
        int r, g, b;
        Rgb expected;
    } cases[] = {
        {255, 255, 255, colour},
        {128, 255, 0, {100, 100, 0}},
        {300, -5, 255, {200, 0, 50}}, // clamped to 0..255
        {0, 0, 0, Black},
    };
    int picture = LoadSolid(4, 4, colour);
    for (const DrawKind& kind : DrawKinds())
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << kind.name << ", brightness " << c.r << " " << c.g << " " << c.b);
            backend.ClearScreen();
            // The parameter 0 has no effect without blending, so the expected values depend on
            // brightness alone.
            backend.SetBlendMode(BlendNone, 0);
            backend.SetBrightness(c.r, c.g, c.b);
            kind.draw(backend, picture, colour);
            // The scaled channels are fractions that may be rounded either way, hence Near rather
            // than an exact comparison.
            EXPECT_TRUE(Near(Pixel(21, 21), c.expected));
        }
}

// A parameter below 0 must act as 0 and one above 255 as 255, which is why the out-of-range rows
// repeat the results of the limits.
TEST_F(Drawing, BlendModesWithClampedParameter)
{
    const Rgb background{100, 100, 100};
    // Against a background of 100, alpha blending raises red and lowers green and blue. When
    // adding, red passes 255 at full strength and blue, being 0, leaves the background as it was.
    const Rgb colour{200, 50, 0};
    // Alpha 128 moves each channel about half way: 100 + (200 - 100) * 128 / 255 = 150.2 for red,
    // 74.9 for green and 49.8 for blue. Add 128 puts about half the colour on top: 100 + 200 * 128
    // / 255 = 200.4, then 125.1, then 100.
    struct Case {
        int mode, parameter;
        Rgb expected;
    } cases[] = {
        {BlendNone, 0, colour}, // the parameter does not matter
        {BlendAlpha, 255, colour},        {BlendAlpha, 300, colour},        {BlendAlpha, 0, background},
        {BlendAlpha, -1, background},     {BlendAlpha, 128, {150, 75, 50}}, {BlendAdd, 255, {255, 150, 100}},
        {BlendAdd, 300, {255, 150, 100}}, {BlendAdd, -1, background},       {BlendAdd, 128, {200, 125, 100}},
    };
    int picture = LoadSolid(4, 4, colour);
    for (const DrawKind& kind : DrawKinds())
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << kind.name << ", mode " << c.mode << ", parameter " << c.parameter);
            // Both blend modes mix with the pixels below, so each case needs the plain background
            // back before it draws.
            FillBackground(background);
            backend.SetBlendMode(c.mode, c.parameter);
            kind.draw(backend, picture, colour);
            EXPECT_TRUE(Near(Pixel(21, 21), c.expected));
            // The state stays until it is set again.
            backend.SetBrightness(255, 255, 255);
        }
}

// Nothing is cleared and neither blend mode nor brightness is set here, so the test relies on the
// state the fixture starts with.
TEST_F(Drawing, RectangleCoversUpToButNotIncludingTheFarEdges)
{
    // The last argument 1 fills the rectangle. The far corner (15, 23) is left out, which gives 15
    // - 10 = 5 columns, x 10..14, and 3 rows, y 20..22.
    backend.DrawRect(10, 20, 15, 23, ColorOf(White), 1);
    // With 0 only the border is drawn; the probe at (33, 43) checks that the middle stays black.
    backend.DrawRect(30, 40, 36, 46, ColorOf(White), 0);
    // White probes sit on the outermost pixels and black ones just beyond them, so an edge shifted
    // by one pixel fails.
    struct Probe {
        int x, y;
        Rgb expected;
        // clang-format off
    } probes[] = {
        {10, 20, White}, {14, 22, White}, {15, 22, Black}, {14, 23, Black}, {9, 20, Black}, {10, 19, Black},
        // outline: one pixel wide on x 30..35, y 40..45
        {30, 40, White}, {35, 45, White}, {33, 40, White}, {30, 43, White}, {33, 43, Black}, {36, 45, Black},
        {35, 46, Black},
    };
    // clang-format on
    for (const Probe& p : probes)
        EXPECT_EQ(Pixel(p.x, p.y), p.expected) << "at " << p.x << ", " << p.y;
}

// A picture 8 wide and 4 high: left half red, right half blue.
Rgb HalvesAt(int x, int) { return x < 4 ? Red : Blue; }

// All rows draw the same two-coloured picture without transparency. The colours tell which way
// round it lies, and the black probes tell where it ends.
TEST_F(Drawing, PlacementOfScaledTurnedMirroredAndStretchedCells)
{
    struct Probe {
        int x, y;
        Rgb expected;
    };
    // A centred cell starts half its drawn size before the given point: 200 - 8 / 2 = 196, or 200
    // - 16 / 2 = 192 when scaled twice. A clockwise quarter turn about a pivot takes an offset
    // (dx, dy) to (-dy, dx), y pointing down, so the picture's top-left corner at (-8, -4) from
    // the pivot lands at (304, 292), the upper-right limit of x 300..303, y 292..299.
    struct Case {
        const char* name;
        std::function<void(Platform::SdlBackend&, int)> draw;
        std::vector<Probe> probes;
    } cases[] = {
        {"top-left corner",
         [](Platform::SdlBackend& b, int p) { b.DrawImage(200, 200, p, 0); },
         {{200, 200, Red}, {203, 203, Red}, {204, 200, Blue}, {207, 203, Blue}, {208, 200, Black}, {200, 204, Black}}},
        // centred on (200, 200): x 196..203, y 198..201
        {"centred",
         [](Platform::SdlBackend& b, int p) { b.DrawImageRotated(200, 200, 1.0, 0.0, p, 0, 0); },
         {{196, 198, Red}, {203, 201, Blue}, {195, 199, Black}, {204, 199, Black}, {200, 197, Black}}},
        {"scaled twice",
         [](Platform::SdlBackend& b, int p) { b.DrawImageRotated(200, 200, 2.0, 0.0, p, 0, 0); },
         {{192, 196, Red}, {207, 203, Blue}, {191, 199, Black}, {208, 199, Black}, {200, 195, Black}}},
        {"mirrored",
         [](Platform::SdlBackend& b, int p) { b.DrawImageRotated(200, 200, 1.0, 0.0, p, 0, 1); },
         {{197, 199, Blue}, {202, 200, Red}}},
        // a quarter turn clockwise: x 198..201, y 196..203, the left (red) half on top
        {"quarter turn clockwise",
         [](Platform::SdlBackend& b, int p) { b.DrawImageRotated(200, 200, 1.0, HalfTurn / 2, p, 0, 0); },
         {{199, 197, Red}, {200, 202, Blue}, {197, 199, Black}, {202, 200, Black}}},
        {"quarter turn back",
         [](Platform::SdlBackend& b, int p) { b.DrawImageRotated(200, 200, 1.0, -HalfTurn / 2, p, 0, 0); },
         {{199, 197, Blue}, {200, 202, Red}, {197, 199, Black}}},
        // image point (8, 4), the lower-right corner, put on (300, 300)
        {"pivot, unturned",
         [](Platform::SdlBackend& b, int p) { b.DrawImageRotatedAt(300, 300, 8, 4, 1.0, 0.0, p, 0, 0); },
         {{292, 296, Red}, {299, 299, Blue}, {300, 299, Black}, {299, 300, Black}}},
        // turned clockwise about that corner: x 300..303, y 292..299, red on top
        {"pivot, quarter turn",
         [](Platform::SdlBackend& b, int p) { b.DrawImageRotatedAt(300, 300, 8, 4, 1.0, HalfTurn / 2, p, 0, 0); },
         {{301, 293, Red}, {302, 298, Blue}, {296, 298, Black}, {301, 300, Black}}},
        // scaled: the pivot is given in scaled pixels
        {"pivot, scaled",
         [](Platform::SdlBackend& b, int p) { b.DrawImageRotatedAt(300, 300, 16, 8, 2.0, 0.0, p, 0, 0); },
         {{284, 292, Red}, {299, 299, Blue}, {283, 295, Black}, {300, 295, Black}}},
        {"stretched",
         [](Platform::SdlBackend& b, int p) { b.DrawImageStretched(100, 100, 116, 102, p, 0); },
         {{100, 100, Red}, {107, 101, Red}, {108, 100, Blue}, {115, 101, Blue}, {116, 100, Black}, {100, 102, Black}}},
    };
    int picture = LoadPicture(8, 4, HalvesAt);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, one row's pixels would fail the next: the mirrored row leaves (202, 200)
        // red, where the clockwise quarter turn expects black.
        backend.ClearScreen();
        backend.SetBlendMode(BlendNone, 0);
        c.draw(backend, picture);
        for (const Probe& p : c.probes)
            EXPECT_EQ(Pixel(p.x, p.y), p.expected) << "at " << p.x << ", " << p.y;
    }
}

} // namespace
