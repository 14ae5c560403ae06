// Every file the game reads comes through ReadWholeFile: whole, or not at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/file_read.h"

namespace {

TEST(ReadWholeFile, WholeFilesUpToTheLimitOthersNotAtAll)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("mimi-file-read-" + std::to_string(getpid()));
    fs::create_directories(folder / "a-folder");
    struct Case {
        const char* name;
        std::size_t size; // bytes written; npos: no file at all
        std::size_t limit;
        bool read;
    } cases[] = {
        {"empty", 0, 10, true},
        {"at the limit", 10, 10, true},
        {"one over the limit", 11, 10, false},
        {"larger than one read", 300000, 300000, true},
        {"larger than one read, over", 300001, 300000, false},
        {"missing", std::string::npos, 10, false},
        {"a-folder", std::string::npos, 10, false},
    };
    for (const Case& c : cases) {
        const fs::path path = folder / c.name;
        std::string content;
        if (c.size != std::string::npos) {
            for (std::size_t i = 0; i < c.size; ++i)
                content += static_cast<char>(i * 7);
            std::ofstream(path, std::ios::binary) << content;
        }
        std::vector<unsigned char> bytes = {1, 2, 3};
        EXPECT_EQ(Platform::ReadWholeFile(path.c_str(), c.limit, bytes), c.read) << c.name;
        if (c.read)
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), content) << c.name;
        else
            EXPECT_TRUE(bytes.empty()) << c.name;
    }
    std::vector<unsigned char> bytes;
    EXPECT_FALSE(Platform::ReadWholeFile(nullptr, 10, bytes));
    fs::remove_all(folder);
}

} // namespace
