// Text: the fixed grid of 8- and 16-pixel cells, colour, brightness and blend, and the string cache.
#include "sdl_fixture.h"

#include <string>

using namespace SdlTest;

namespace {

class Text : public SdlCanvas {
protected:
    bool Lit(int x, int y) { return Pixel(x, y) != Black; }

    // Leftmost and one past the rightmost lit column within rows y..y+19, or (-1, -1) when dark.
    std::pair<int, int> LitColumns(int y)
    {
        int first = -1, last = -1;
        for (int x = 0; x < 400; ++x)
            for (int row = y; row < y + 20; ++row)
                if (Lit(x, row)) {
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
        return {first, last + 1};
    }

    // Whether the 16x20 block at (x1, y1) equals the one at (x2, y2).
    bool SameBlock(int x1, int y1, int x2, int y2, int width)
    {
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < width; ++x)
                if (Pixel(x1 + x, y1 + y) != Pixel(x2 + x, y2 + y))
                    return false;
        return true;
    }
};

TEST_F(Text, CharactersSitOnAFixedGrid)
{
    struct Case {
        const char* text;
        const char* last; // the text's last character alone
        int lastColumn;   // where the grid puts it
        int cellWidth;
        // clang-format off
    } cases[] = {
        {"MMMMMMMMMM", "M", 72, 8},
        {"0123456789", "9", 72, 8},
        {"あいう", "う", 32, 16},
        {"★？―", "―", 32, 16},
        {"Aあ1★W", "W", 48, 8},
        {"ｱｲｳ", "ｳ", 16, 8}, // half-width katakana
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        backend.ClearScreen();
        backend.DrawText(0, 0, ColorOf(White), c.text);
        backend.DrawText(c.lastColumn, 100, ColorOf(White), c.last);
        auto [first, end] = LitColumns(0);
        EXPECT_GE(first, 0);
        EXPECT_LE(end, c.lastColumn + c.cellWidth);
        EXPECT_GT(end, c.lastColumn);
        EXPECT_TRUE(SameBlock(c.lastColumn, 0, c.lastColumn, 100, c.cellWidth));
    }
}

TEST_F(Text, TopLeftCornerAndLineHeight)
{
    // In IPAGothic at 16 px the square "■" covers x 2..13, y 3..14 of its 16x16 cell.
    backend.DrawText(40, 60, ColorOf(White), "■\n■");
    struct Probe {
        int x, y;
        bool lit;
        // clang-format off
    } probes[] = {
        {42, 63, true}, {53, 74, true}, {41, 63, false}, {42, 62, false}, {54, 74, false},
        {42, 79, true}, {42, 78, false}, {53, 90, true}, {53, 91, false}, // second line, 16 pixels down
    };
    // clang-format on
    for (const Probe& p : probes)
        EXPECT_EQ(Lit(p.x, p.y), p.lit) << "at " << p.x << ", " << p.y;
}

TEST_F(Text, ColourBrightnessAndBlendApply)
{
    const Rgb background{100, 100, 100};
    struct Case {
        int mode, parameter;
        int r, g, b; // brightness
        Rgb colour, expected;
    } cases[] = {
        {Platform::BlendNone, 0, 255, 255, 255, {10, 200, 30}, {10, 200, 30}},
        {Platform::BlendNone, 0, 255, 128, 0, White, {255, 128, 0}},
        {Platform::BlendAlpha, 0, 255, 255, 255, White, background},
        {Platform::BlendAdd, 300, 255, 255, 255, {100, 0, 20}, {200, 100, 120}},
    };
    for (const Case& c : cases) {
        FillBackground(background);
        backend.SetBlendMode(c.mode, c.parameter);
        backend.SetBrightness(c.r, c.g, c.b);
        backend.DrawText(40, 60, ColorOf(c.colour), "■");
        EXPECT_TRUE(Near(Pixel(46, 68), c.expected)) << "mode " << c.mode;
    }
}

TEST_F(Text, SteadyFramesRasteriseNothing)
{
    const char* lines[] = {"SCORE 0001234", "ほしぞら★ ころころみみこ", "FPS 60"};
    for (const char* line : lines)
        backend.DrawText(0, 0, ColorOf(White), line);
    int afterFirstFrame = backend.TextRasterCount();
    EXPECT_EQ(afterFirstFrame, 3);
    backend.PresentFrame();
    backend.ClearScreen();
    backend.SetBrightness(10, 20, 30); // colour and brightness are not part of the key
    for (const char* line : lines)
        backend.DrawText(5, 5, ColorOf(Red), line);
    EXPECT_EQ(backend.TextRasterCount(), afterFirstFrame);
}

TEST_F(Text, CacheDropsTheLeastRecentlyDrawnString)
{
    const int size = Platform::SdlText::CacheSize;
    for (int i = 0; i < size; ++i)
        backend.DrawText(0, 0, ColorOf(White), std::to_string(i).c_str());
    backend.DrawText(0, 0, ColorOf(White), "0"); // now "1" is the oldest
    backend.DrawText(0, 0, ColorOf(White), "new");
    int count = backend.TextRasterCount();
    EXPECT_EQ(count, size + 1);
    backend.DrawText(0, 0, ColorOf(White), "0");
    backend.DrawText(0, 0, ColorOf(White), "2");
    EXPECT_EQ(backend.TextRasterCount(), count);
    backend.DrawText(0, 0, ColorOf(White), "1");
    EXPECT_EQ(backend.TextRasterCount(), count + 1);
}

} // namespace
