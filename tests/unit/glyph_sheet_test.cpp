// Reading a glyph sheet's index (what the browser trusts before it cuts glyphs out of the sheet) and
// composing a string from a small hand-made sheet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/glyph_sheet.h"

namespace {

// A 4x3 sheet: glyph "A" is a 2x2 block of 200 at (0, 0), glyph "B" a 2x3 column of 100 at (2, 0).
const std::vector<std::uint8_t> Pixels = {200, 200, 100, 100, //
                                          200, 200, 100, 100, //
                                          0,   0,   100, 100};
const char* const GoodIndex = "# comment\n"
                              "sheet 4 3\n"
                              "U+0041 8 0 16 7 13 2 2 0 0\n"
                              "U+0042 8 0 17 0 14 2 3 2 0\n";

TEST(GlyphSheet, RejectsAnIndexThatDoesNotFitItsSheet)
{
    struct Case {
        const char* index;
        int width, height;
        const char* why;
    } cases[] = {
        {"U+0041 8 0 16 0 0 2 2 0 0\n", 4, 3, "no sheet line"},
        {"sheet 4 3\n", 4, 4, "sheet size differs from the picture"},
        {"sheet 4 3\nU+0041 8 0 16 0 0 2 2 3 0\n", 4, 3, "box past the right edge"},
        {"sheet 4 3\nU+0041 8 0 16 0 0 2 4 0 0\n", 4, 3, "box past the bottom"},
        {"sheet 4 3\nU+0041 8 0 2 0 1 2 2 0 0\n", 4, 3, "box below the glyph's height"},
        {"sheet 4 3\nU+0041 12 0 16 0 0 2 2 0 0\n", 4, 3, "cell neither 8 nor 16"},
        {"sheet 4 3\nU+0041 8 0 16 0 0 2 2 0\n", 4, 3, "a field missing"},
        {"sheet 4 3\nU+0041 8 0 16 0 0 2 2 0 0 0\n", 4, 3, "a field too many"},
        {"sheet 4 3\nU+0041 8 -1 16 0 0 2 2 0 0\n", 4, 3, "negative offset"},
        {"sheet 4 3\nA 8 0 16 0 0 2 2 0 0\n", 4, 3, "no code point"},
        {"sheet 4 3\nU+0041 8 0 16 0 0 2 2 0 0\nU+0041 8 0 16 0 0 1 1 0 0\n", 4, 3, "a character twice"},
    };
    for (const Case& c : cases) {
        Platform::GlyphSheet sheet;
        std::string error;
        EXPECT_FALSE(sheet.Load(c.index, Pixels.data(), c.width, c.height, error)) << c.why;
        EXPECT_FALSE(error.empty()) << c.why;
        EXPECT_FALSE(sheet.Has('A')) << c.why;
    }
}

TEST(GlyphSheet, ComposesOnTheGridWithTheLargerCoverageWhereGlyphsOverlap)
{
    Platform::GlyphSheet sheet;
    std::string error;
    ASSERT_TRUE(sheet.Load(GoodIndex, Pixels.data(), 4, 3, error)) << error;
    auto glyphOf = [&](char32_t ch) -> const Platform::GlyphImage& { return sheet.Find(ch); };

    // "A" overhangs its cell into the next one, where "B" is drawn over it; "あ" is not in the sheet:
    // a blank full-width cell, as the desktop leaves a character its font lacks. "B" hangs below the
    // line (height 17), so the last line is 17 tall.
    const std::string text = "AB\nあB";
    const Platform::TextExtent extent = Platform::MeasureText(text, glyphOf);
    EXPECT_EQ(extent.width, 24);
    EXPECT_EQ(extent.height, 16 + 17);
    std::vector<std::uint8_t> plane(std::size_t(extent.width * extent.height), 0);
    Platform::ComposeText(text, glyphOf, extent, Platform::CoveragePlane{plane.data(), extent.width, 1});
    auto at = [&](int x, int y) { return int(plane[std::size_t(y * extent.width + x)]); };
    struct Probe {
        int x, y, coverage;
        // clang-format off
    } probes[] = {
        {7, 13, 200}, {6, 13, 0}, {9, 13, 0},   // A at x 7..8, y 13..14
        {8, 14, 200},                           // where A and B overlap
        {9, 14, 100}, {9, 16, 100}, {10, 14, 0}, // B at x 8..9, y 14..16
        {0, 17, 0}, {15, 31, 0},                // the blank cell of "あ"
        {16, 30, 100}, {17, 32, 100},           // B of the second line starts at x 16
    };
    // clang-format on
    for (const Probe& p : probes)
        EXPECT_EQ(at(p.x, p.y), p.coverage) << "at " << p.x << ", " << p.y;
}

} // namespace
