// A sound file cut short is broken: the record backend (like the game) refuses it instead of playing
// what is left, so the loading screen names it and the program ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "record_fixture.h"

namespace {

std::vector<unsigned char> ReadAll(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class CutSounds : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(folder); }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // The game's own file, whole or cut to `keep` bytes, under the same name in a scratch folder.
    std::string Copy(const std::string& name, size_t keep)
    {
        std::vector<unsigned char> bytes = ReadAll("Resource/sound/" + name);
        EXPECT_GT(bytes.size(), 100u) << name;
        bytes.resize(std::min(keep, bytes.size()));
        const std::string path = (folder / name).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("mimi-cut-sounds-" + std::to_string(getpid()));
    RecordFixture fixture;
};

TEST_F(CutSounds, WavAndMidiCutInHalfAreRefusedWholeOnesLoad)
{
    for (const char* name : {"coin03.wav", "BellB@11.wav", "swing32.wav"}) {
        const size_t size = ReadAll(std::string("Resource/sound/") + name).size();
        EXPECT_GE(fixture.backend.LoadSound(Copy(name, size).c_str(), 1, 0), 0) << name << " whole";
        EXPECT_EQ(fixture.backend.LoadSound(Copy(name, size / 2).c_str(), 1, 0), -1) << name << " cut in half";
        EXPECT_EQ(fixture.backend.LoadSound(Copy(name, size - 1).c_str(), 1, 0), -1) << name << " one byte short";
    }
    for (const char* name : {"morobito_l.mid", "jinglebells_l.mid", "kiyosi_l.mid"}) {
        const size_t size = ReadAll(std::string("Resource/sound/") + name).size();
        EXPECT_GE(fixture.backend.LoadMusicMem(Copy(name, size).c_str()), 0) << name << " whole";
        EXPECT_EQ(fixture.backend.LoadMusicMem(Copy(name, size / 2).c_str()), -1) << name << " cut in half";
        EXPECT_EQ(fixture.backend.LoadMusicMem(Copy(name, size - 1).c_str()), -1) << name << " one byte short";
    }
}

} // namespace
