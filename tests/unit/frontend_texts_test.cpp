// The story, demo and staff-roll texts: every line must come out of CP932 at its exact byte length,
// since the layout on screen (fixed pitch, 8 px a byte) was made for those lengths.
#include <gtest/gtest.h>

#include <cerrno>
#include <iconv.h>
#include <string>

#include "scene/credit.h"
#include "scene/demo.h"
#include "scene/trailer.h"

namespace {

// The text in CP932, or "<bad>" when some character has no CP932 form.
std::string ToCp932(const std::string& utf8)
{
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return "<no iconv>";
    std::string in = utf8;
    std::string out(in.size() * 2 + 4, '\0');
    char* src = in.data();
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    const size_t result = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (result == static_cast<size_t>(-1) || srcLeft != 0)
        return "<bad>";
    out.resize(out.size() - dstLeft);
    return out;
}

size_t Cp932Length(const char* utf8) { return ToCp932(utf8).size(); }

bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }
bool EndsWith(const std::string& s, const std::string& suffix)
{
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

TEST(FrontendTexts, StoryLines)
{
    struct Expect {
        size_t bytes;
        const char* starts; // required opening, "" for none
        const char* ends;
    };
    // clang-format off
    const Expect expect[Scene::TrailerLineCount] = {
        {28, "", "」。"},     {52, "", ""},   {48, "", ""},   {0, "", ""},
        {30, "「", ""},       {56, "　", ""}, {46, "　", "」"}, {0, "", ""},
        {28, "ムーンランタン同人ミニゲーム", ""}, {24, "ほしぞら★ころころみみこ", ""}, {0, "", ""},
        {48, "――", ""},
    };
    // clang-format on
    for (int i = 0; i < Scene::TrailerLineCount; ++i) {
        const std::string line = Scene::TrailerLines[i];
        EXPECT_EQ(Cp932Length(line.c_str()), expect[i].bytes) << "line " << i << ": " << line;
        EXPECT_LE(Cp932Length(line.c_str()), 63u) << "line " << i; // fixed 64-byte field with its zero
        EXPECT_TRUE(StartsWith(line, expect[i].starts)) << "line " << i << ": " << line;
        EXPECT_TRUE(EndsWith(line, expect[i].ends)) << "line " << i << ": " << line;
    }
    // the heading names the town in brackets
    EXPECT_NE(std::string(Scene::TrailerLines[0]).find("「"), std::string::npos);
}

TEST(FrontendTexts, DemoCaptions)
{
    // Byte lengths by caption, and the frame each one appears at.
    const size_t bytes[Scene::CaptionCount] = {
        22, 51, 34, 49, 36, 42, 30, 58, 48, 56, 28, 44, 40, 58, 56, 24, 58, 18, 30,
        46, 50, 56, 54, 50, 52, 40, 28, 56, 54, 30, 50, 44, 52, 52, 48, 48, 22, 54,
    };
    for (int j = 0; j < Scene::CaptionCount; ++j) {
        const char* text = Scene::CaptionTable[j].text;
        EXPECT_EQ(Cp932Length(text), bytes[j]) << "caption " << j << ": " << text;
    }
    // The two peoples are each described by a line that opens with a dash.
    EXPECT_TRUE(StartsWith(Scene::CaptionTable[1].text, "――"));
    EXPECT_TRUE(StartsWith(Scene::CaptionTable[3].text, "――"));
}

TEST(FrontendTexts, StaffRoll)
{
    for (int j = 0; j < Scene::CreditLineCount; ++j)
        EXPECT_NE(ToCp932(Scene::CreditLines[j].text), "<bad>") << "line " << j;

    // The closing line is three texts at one place: in the fixed-pitch font a byte is one column,
    // so NIGHT must start where "Have a good " ends, and the dots after NIGHT.
    const std::string have = ToCp932(Scene::CreditLines[19].text);
    const std::string night = ToCp932(Scene::CreditLines[20].text);
    const std::string dots = ToCp932(Scene::CreditLines[21].text);
    EXPECT_EQ(have, "Have a good ");
    EXPECT_EQ(night.find_first_not_of(' '), have.size());
    EXPECT_EQ(night.substr(have.size()), "NIGHT");
    EXPECT_GT(dots.find_first_not_of(' '), night.size());
    EXPECT_EQ(dots.size(), 23u); // eighteen spaces, three dots and a full-width question mark
    EXPECT_EQ(Scene::CreditLines[20].r, 255);
    EXPECT_EQ(Scene::CreditLines[20].g, 0);
    EXPECT_EQ(Scene::CreditLines[20].b, 0);
    for (int j = 19; j <= 21; ++j)
        EXPECT_TRUE(Scene::CreditLines[j].x == 0 && Scene::CreditLines[j].y == 0) << "line " << j;
}
