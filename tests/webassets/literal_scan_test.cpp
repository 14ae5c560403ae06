// The glyph sheet's character list comes from the string literals of the game's sources: every
// literal must be read (escapes decoded, raw strings whole), and comments must not add characters.
#include <gtest/gtest.h>

#include "tools/glyphsheet/literal_scan.h"

#include <set>
#include <string>

namespace {

// The characters above ASCII that `source` yields, as a UTF-8 string in code point order.
std::string WideFound(const std::string& source)
{
    std::set<char32_t> found;
    GlyphSheetTool::CollectLiteralCharacters(source, found);
    std::string out;
    for (char32_t cp : found) {
        if (cp < 0x80)
            continue;
        if (cp < 0x800) {
            out += char(0xC0 | cp >> 6);
        } else {
            out += char(0xE0 | cp >> 12);
            out += char(0x80 | (cp >> 6 & 0x3F));
        }
        out += char(0x80 | (cp & 0x3F));
    }
    return out;
}

TEST(LiteralScan, FindsEveryLiteralAndNothingElse)
{
    struct Case {
        const char* source;
        const char* found;
    } cases[] = {
        {R"~(DrawText(0, 0, c, "あい");)~", "あい"},
        {R"~(// "い" in a comment
            int x; /* "う" */ f("え");)~",
         "え"},
        {R"~(char q = '"'; g("お"); char r = '\'';)~", "お"},
        {R"~("\"か\"" "\\" "き")~", "かき"},
        {R"~("\u2605\U00003042" "\xE3\x81\x97" "\343\201\227")~", "★あし"},
        {R"~(u8"く" L"け" R"x(こ)" "さ)x")~", "くけこさ"},
        {R"~(int n = 1'000; h("す"); char s = 'x';)~", "す"},
        {R"~(#include "scene/demo.h"
            const char* line = "　「せ」")~",
         "　「」せ"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WideFound(c.source), std::string(c.found)) << c.source;
}

} // namespace
