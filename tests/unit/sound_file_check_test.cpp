// A sound file cut short is broken: the record backend (like the game) refuses it instead of playing
// what is left, so the loading screen names it and the program ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/sound_file_check.h"
#include "record_fixture.h"

namespace {

// Checks that incomplete sound files are refused, at two levels. The fixture tests copy real game
// files into a scratch folder, whole, halved and one byte short, and pass each copy to the record
// backend, where a result of zero or more means loaded and -1 refused. The last test needs no
// files: it hands MidiFileComplete small byte strings that each break one rule. ReadAll gives an
// empty vector for a file it cannot open.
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
        // Catches a missing source file here, by name, as it would read as zero bytes.
        EXPECT_GT(bytes.size(), 100u) << name;
        bytes.resize(std::min(keep, bytes.size()));
        const std::string path = (folder / name).string();
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the path is returned. Opening also truncates, so a shorter copy keeps no tail of
        // the longer one before it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // The process id keeps test programs running at the same time out of each other's folder.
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

TEST(MidiFileComplete, EveryAnnouncedChunkMustFit)
{
    // Header (format 0, one track, 96 ticks) and one track holding only its end.
    const std::string header("MThd\0\0\0\6\0\0\0\1\0\x60", 14);
    // The explicit lengths keep the zero bytes inside these literals: 4 for the name, 4 for the
    // big-endian length, then the body, here 4 more, making 12.
    const std::string track("MTrk\0\0\0\4\0\xFF\x2F\0", 12);
    const std::string junk("JUNK\0\0\0\2ab", 10);
    auto complete = [](const std::string& s) {
        return Platform::MidiFileComplete(reinterpret_cast<const unsigned char*>(s.data()), s.size());
    };
    EXPECT_TRUE(complete(header + track));
    EXPECT_TRUE(complete(header + junk + track)) << "other chunks between are passed over";
    EXPECT_FALSE(complete(header + track.substr(0, 11))) << "track cut short";
    EXPECT_FALSE(complete(header)) << "announced track missing";
    EXPECT_FALSE(complete(std::string("MThd\0\0\0\6\0\0\0\0\0\x60", 14) + track)) << "no tracks";
    EXPECT_FALSE(complete(std::string("MThd\0\0\0\5\0\0\0\1\0", 13) + track)) << "header too short";
    // In 32-bit arithmetic 8 + 0xFFFFFFFF wraps to 7, which would seem to fit.
    EXPECT_FALSE(complete(std::string("MThd\xFF\xFF\xFF\xFF\0\0\0\1\0\x60", 14) + track)) << "header longer than the file";
    EXPECT_FALSE(complete("RIFF0000WAVEfmt ")) << "not MIDI";
    EXPECT_FALSE(complete(""));
}

} // namespace
