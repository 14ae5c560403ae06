// Our ini reader against inih, the oracle: every file of the ini fuzz corpus (fuzz/corpus/ini: sections,
// comments, a byte order mark, CRLF, white space, long lines and names, duplicate keys, zero and other odd
// bytes, and whatever fuzzing added) must give exactly the calls inih gives, so a setting means what it
// meant when the desktop read Mimi.ini with inih.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/common/ini_calls.h"

namespace {

TEST(IniText, GivesTheSameCallsAsInihForEveryCorpusFile)
{
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(MIMI_INI_CORPUS)) {
        std::ifstream in(entry.path(), std::ios::binary);
        ASSERT_TRUE(in) << entry.path();
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(IniCalls::Ours(text), IniCalls::Inih(text)) << "for " << entry.path();
        ++files;
    }
    EXPECT_GT(files, 0) << "no corpus in " << MIMI_INI_CORPUS;
}

} // namespace
