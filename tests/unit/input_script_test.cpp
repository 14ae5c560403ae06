// The reader of input scripts and recordings, the recording writer and the reading of input files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "framework/config.h"
#include "platform/file_read.h"
#include "replay/input_script.h"

namespace {

using Framework::IniValues;
using Platform::InputScript;

// A recording's header with every setting of the game, setting k holding k.
std::string Header(const std::string& seedLine = "seed 42\n")
{
    std::string text = "mimi-recording 1\ngame 1.0.0\n" + seedLine;
    for (int k = 0; k < IniValues::KeyCount; ++k)
        text += std::string("setting ") + IniValues::Keys[k].section + " " + IniValues::Keys[k].key + " " +
                std::to_string(k) + "\n";
    return text;
}

bool Parse(const std::string& text, InputScript& script, std::string& error)
{
    return Platform::ParseInputScript(text, script, error, IniValues::Keys);
}

std::string Slurp(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class TempDir {
public:
    TempDir()
    {
        char name[] = "/tmp/mimi-input-XXXXXX";
        path = mkdtemp(name);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string operator/(const char* name) const { return path + "/" + name; }
    std::string path;
};

} // namespace

TEST(InputScript, PlainScriptsAndRecordingsReadTheSame)
{
    const std::string body = "# keys\r\n0\r\n40 Button1 Z\n41\n\n120 Up Right Escape  # both\n";
    InputScript plain;
    InputScript recorded;
    std::string error;
    ASSERT_TRUE(Parse(body, plain, error)) << error;
    ASSERT_TRUE(Parse(Header() + body + "reached 200\n", recorded, error)) << error;
    // Saved by an editor that starts UTF-8 files with a byte-order mark: read the same.
    const std::string mark = "\xEF\xBB\xBF";
    InputScript plainMarked;
    InputScript recordedMarked;
    ASSERT_TRUE(Parse(mark + body, plainMarked, error)) << error;
    ASSERT_TRUE(Parse(mark + Header() + body + "reached 200\n", recordedMarked, error)) << error;

    EXPECT_FALSE(plain.recording);
    EXPECT_FALSE(plainMarked.recording);
    EXPECT_TRUE(plain.settings.empty());
    EXPECT_TRUE(recorded.recording);
    EXPECT_TRUE(recordedMarked.recording);
    EXPECT_EQ(recordedMarked.seed, 42u);
    for (const InputScript* script : {&plain, &recorded, &plainMarked, &recordedMarked}) {
        ASSERT_EQ(script->steps.size(), 4u);
        EXPECT_EQ(script->steps[1].frame, 40);
        EXPECT_EQ(script->steps[1].bits, 0x10);
        EXPECT_EQ(script->steps[3].bits, 0x8 | 0x4);
        EXPECT_TRUE(script->steps[3].escape);
        EXPECT_FALSE(script->ended);
    }
    EXPECT_EQ(plain.frames, 121);
    // "reached" says how far the game got although no button changed.
    EXPECT_EQ(recorded.frames, 201);
    EXPECT_EQ(recorded.seed, 42u);
    EXPECT_EQ(recorded.gameVersion, "1.0.0");
    ASSERT_EQ(recorded.settings.size(), static_cast<size_t>(IniValues::KeyCount));
    for (int k = 0; k < IniValues::KeyCount; ++k)
        EXPECT_EQ(recorded.settings[k], k);
}

TEST(InputScript, TheEndLineGivesTheLength)
{
    InputScript script;
    std::string error;
    ASSERT_TRUE(Parse(Header("seed 4294967295\n") + "7 Left\nend 300\n", script, error)) << error;
    EXPECT_TRUE(script.ended);
    EXPECT_EQ(script.frames, 300);
    EXPECT_EQ(script.seed, 4294967295u);
    // Header lines may come in any order, names of settings without regard to case.
    std::string shuffled = Header();
    shuffled.replace(shuffled.find("game 1.0.0\n"), 11, "");
    shuffled.replace(shuffled.find("setting Window FullScreen"), 25, "setting window fullscreen");
    ASSERT_TRUE(Parse(shuffled + "game 0.9\nend 0\n", script, error)) << error;
    EXPECT_EQ(script.gameVersion, "0.9");
    EXPECT_EQ(script.frames, 0);
    // The last frame a game can count, and the end after it.
    ASSERT_TRUE(Parse("2147483647 Z\n", script, error)) << error;
    EXPECT_EQ(script.frames, 2147483648ll);
    ASSERT_TRUE(Parse("5\nend 2147483648\n", script, error)) << error;
    EXPECT_EQ(script.frames, 2147483648ll);
    EXPECT_FALSE(Parse("5\nend 2147483649\n", script, error));
}

TEST(InputScript, BrokenFilesAreRefusedNamingTheLine)
{
    const std::string header = Header();
    const int body = IniValues::KeyCount + 4; // the first line after the header
    std::string withoutSeed = header;
    withoutSeed.replace(withoutSeed.find("seed 42\n"), 8, "");
    std::string twice = header + "setting Draw HalfDraw 1\n";
    std::string badValue = header;
    badValue.replace(badValue.find("HalfDraw 8"), 10, "HalfDraw x");
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {"mimi-recording 2\n" + header.substr(17), "line 1: this is a recording of format 2"},
        {"mimi-recording\n", "line 1: expected \"mimi-recording FORMAT\""},
        // cut off: in the middle of a line of buttons, of the header, of the first line
        {header + "12 Butt", "line " + std::to_string(body) + ": the recording is cut off"},
        {header + "10 Left\n12", "line " + std::to_string(body + 1) + ": the recording is cut off"},
        {header.substr(0, header.size() - 3), "line " + std::to_string(body - 1) + ": the recording is cut off"},
        {"mimi-record", "line 1: not a recording (it does not begin with \"mimi-recording\") nor an input script"},
        {"mimi-recording 1", "line 1: the recording is cut off"},
        // cut where a line ends: the header is not complete
        {header.substr(0, header.find("setting Sound")), "without setting Sound"},
        {withoutSeed + "0\n", "line " + std::to_string(body - 1) + ": the header ends here without the seed"},
        {header + "50 Z\n40\n", "line " + std::to_string(body + 1) + ": frame 40 does not follow frame 50"},
        {"50 Z\n50\n", "line 2: frame 50 does not follow frame 50"},
        {header + "reached 50\n50 Z\n", "frame 50 does not follow frame 50"},
        {header + "50 Z\nend 50\n", "frame 50 does not follow frame 50"},
        {header + "end 50\n60 Z\n", "line " + std::to_string(body + 1) + ": nothing may follow the end line"},
        {header + "10 Z Jump\n", "line " + std::to_string(body) + ": unknown button \"Jump\""},
        {"3 z\n", "line 1: unknown button \"z\""},
        {header + "end\n", "expected \"end FRAME\""},
        {header + "reached -1\n", "expected \"reached FRAME\""},
        {"-5 Z\n", "line 1: not a recording (it does not begin with \"mimi-recording\") nor an input script"},
        {"2147483648 Z\n", "line 1: not a recording (it does not begin with \"mimi-recording\") nor an input script"},
        // a file that is no recording at all: named as such, its bytes not echoed
        {std::string("\x89PNG\r\n\x1a\n\0\0", 10),
         "line 1: not a recording (it does not begin with \"mimi-recording\") nor an input script"},
        {"10 Z\nfoo\n", "line 2: expected a frame number, got \"foo\""},
        // a byte-order mark belongs at the very start only
        {"10 Z\n\xEF\xBB\xBF"
         "20\n",
         "line 2: expected a frame number"},
        {header + "setting Window Colour 3\n", "line " + std::to_string(body) + ": unknown setting Window Colour"},
        {twice, "line " + std::to_string(body) + ": setting Draw HalfDraw is given twice"},
        {header + "seed 1\n", "the seed is given twice"},
        {Header("seed 4294967296\n"), "line 3: the seed must be"},
        {Header("seed\n"), "line 3: \"seed\" with the wrong number of words"},
        {badValue, "line 12: setting Draw HalfDraw needs a whole number, not \"x\""},
        {header + "colour 3\n", "expected a header line"},
        // a recording's header has no place in a plain script
        {"seed 3\n", "line 1: not a recording (it does not begin with \"mimi-recording\") nor an input script"},
    };
    for (const Case& c : cases) {
        InputScript script;
        std::string error;
        EXPECT_FALSE(Parse(c.text, script, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << "got: " << error << "\nwanted: " << c.error;
        EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
    }
}

TEST(InputScript, StepAtFindsTheStepInForce)
{
    const std::vector<Platform::InputStep> steps = {{5, 1, false}, {9, 2, false}, {10, 0, false}};
    const struct {
        int frame;
        const Platform::InputStep* step;
        // clang-format off
    } cases[] = {{0, nullptr}, {4, nullptr}, {5, &steps[0]}, {8, &steps[0]}, {9, &steps[1]}, {10, &steps[2]}, {99, &steps[2]}};
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(Platform::StepAt(steps, c.frame), c.step) << c.frame;
    EXPECT_EQ(Platform::StepAt({}, 3), nullptr);
}

TEST(InputFile, RefusesWhatIsNotAPlainFileOfSensibleSize)
{
    TempDir dir;
    std::ofstream(dir / "ok") << "0 Z\n";
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder");
    {
        std::ofstream huge(dir / "huge");
    }
    std::filesystem::resize_file(dir / "huge", Platform::MaxScriptFileBytes + 1); // sparse: nothing written
    struct Case {
        std::string path;
        std::string error; // empty: read
    } cases[] = {
        {dir / "ok", ""},
        {dir / "fifo", "is not a regular file"},
        {dir / "folder", "is not a regular file"},
        {"/dev/zero", "is not a regular file"},
        {dir / "huge", "is too large"},
        {dir / "missing", "does not exist"},
    };
    for (const Case& c : cases) {
        std::string text = "left over";
        std::string error;
        const bool read = Platform::ReadInputFile(c.path.c_str(), text, error);
        EXPECT_EQ(read, c.error.empty()) << c.path;
        if (read)
            EXPECT_EQ(text, "0 Z\n");
        else
            EXPECT_NE(error.find(c.error), std::string::npos) << c.path << ": " << error;
    }
}

namespace {
std::int64_t fakeNow = 0;
std::int64_t FakeClock() { return fakeNow; }
} // namespace

TEST(RecordingWriter, WritesEveryLineAtOnceAndReadsBackAsPlayed)
{
    TempDir dir;
    const std::string path = dir / "run.rec";
    std::vector<int> settings(IniValues::KeyCount);
    for (int k = 0; k < IniValues::KeyCount; ++k)
        settings[k] = k * 3 - 7;
    fakeNow = 5000;
    Platform::RecordingWriter writer(FakeClock);
    ASSERT_TRUE(writer.Start(path.c_str(), "2.3.4", 77, IniValues::Keys, settings));

    // Frame by frame: the bits read, the clock, and what the file must end with afterwards.
    const struct {
        int bits;
        std::int64_t now;
        const char* last; // the file's last line
        // clang-format off
    } frames[] = {
        {0x000, 5000, "setting Debug Invincibility 35"}, // nothing down: nothing to say after the header
        {0x018, 5010, "1 Up Button1"},     // Up is bit 3, Button1 bit 4
        {0x018, 5999, "1 Up Button1"},     // the same buttons, less than a second later
        {0x018, 6010, "reached 3"},        // a second without a line
        {0x018, 6500, "reached 3"},
        {0xFFF, 6600, "5 Up Down Left Right Button1 Button2 Button3 Button4 Button5 Button6 Button7 Button8"},
        {0x1000, 6700, "6"},               // bits the game does not track are not recorded
        {0x000, 9000, "reached 7"},
    };
    // clang-format on
    for (int f = 0; f < static_cast<int>(std::size(frames)); ++f) {
        fakeNow = frames[f].now;
        writer.Frame(f, frames[f].bits);
        // Nothing waits in a buffer: a killed game has written all of this already.
        std::string text = Slurp(path);
        text.pop_back();
        EXPECT_EQ(text.substr(text.rfind('\n') + 1), frames[f].last) << "frame " << f;
    }
    writer.Finish();
    EXPECT_FALSE(writer.Recording());

    InputScript script;
    std::string error;
    ASSERT_TRUE(Parse(Slurp(path), script, error)) << error;
    EXPECT_TRUE(script.recording);
    EXPECT_TRUE(script.ended);
    EXPECT_EQ(script.frames, 8);
    EXPECT_EQ(script.seed, 77u);
    EXPECT_EQ(script.gameVersion, "2.3.4");
    EXPECT_EQ(script.settings, settings);
    for (int f = 0; f < static_cast<int>(std::size(frames)); ++f) {
        const Platform::InputStep* step = Platform::StepAt(script.steps, f);
        EXPECT_EQ(step ? step->bits : 0, frames[f].bits & 0xFFF) << "frame " << f;
    }
}

TEST(RecordingWriter, AFileThatCannotBeWrittenIsReportedOnceAndTheGameGoesOn)
{
    TempDir dir;
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    const std::vector<int> settings(IniValues::KeyCount, 0);
    struct Case {
        std::string path;
        const char* message;
    } cases[] = {
        {"/dev/full", "cannot write the recording /dev/full (No space left on device)"},
        {dir / "no/such/folder.rec", "cannot create the recording"},
        {dir.path, "cannot create the recording"},
        // nobody reads the FIFO: refused at once instead of holding the game up
        {dir / "fifo", "cannot create the recording"},
    };
    for (const Case& c : cases) {
        Platform::RecordingWriter writer;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(writer.Start(c.path.c_str(), "1", 1, IniValues::Keys, settings));
        for (int f = 0; f < 100; ++f)
            writer.Frame(f, f);
        writer.Finish();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.message), std::string::npos) << said;
        EXPECT_NE(said.find("the game goes on without recording"), std::string::npos) << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << "reported more than once: " << said;
        EXPECT_FALSE(writer.Recording());
    }
}
