// The web build reads ini text with its own reader; each of these files must give exactly the calls
// inih gives on the desktop, so a setting means the same in both.
#include <gtest/gtest.h>

#include <ini.h>

#include <cstdio>
#include <string>

#include "formats/ini_text.h"

namespace {

int Record(void* user, const char* section, const char* key, const char* value)
{
    *static_cast<std::string*>(user) += std::string("[") + section + "] <" + key + "> = <" + value + ">\n";
    return 1;
}

TEST(IniText, GivesTheSameEntriesAsInih)
{
    const std::string longLine = "SeVolume=" + std::string(250, '7') + "\nBgm=0\n";
    const std::string longKey = std::string(70, 'k') + "=1\n  continued\n";
    const std::string cases[] = {
        "\n",
        "[Window]\nSmallWindow=1\nFullScreen = 0 \n",
        "[Sound]\r\nBgmVolume=160\r\nSe=0\r\n",
        "\xEF\xBB\xBF[Sound]\nBgm=0\n",
        "[Sound]\nBgm : 0\nSe=1=2\n",
        "; comment\n# another\n[Draw]\nFpsControl=2 ; two\nHalfDraw=1;not a comment\n",
        "[Draw]\nHardware=0\n  continued value ; c\n\n   after a blank line\n",
        "no equals sign\n[broken\nBgm=0\n[Sound]x\nSe=0\n",
        "   [ Window ]   \n  SmallWindow=1\n",
        "[" + std::string(70, 's') + "]\n" + longKey,
        "[Sound]\n" + longLine,
        "[Sound]\nSe=\n=5\nBgm=1\tx\n",
        "[A]\nk=v\n[B]\n  orphan continuation\nk2=v2",
        std::string("[Sound]\nBgm=0\0hidden\nSe=0\n", 27),
    };
    for (const std::string& text : cases) {
        std::string fromInih, ours;
        // Read as inih reads a file, so a zero byte inside a line counts as in a real file.
        std::string copy = text;
        std::FILE* file = fmemopen(copy.data(), copy.size(), "rb");
        ASSERT_NE(file, nullptr);
        ini_parse_file(file, Record, &fromInih);
        std::fclose(file);
        Platform::ParseIniText(text, Record, &ours);
        EXPECT_EQ(ours, fromInih) << "for the file:\n" << text;
    }
}

} // namespace
