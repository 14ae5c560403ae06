/*
 * Checks how settings text becomes the fields of the global app, from single numbers through whole
 * files to the platform calls made in PreInitLibrary. ConfigTest writes a scratch ini file, points
 * app at it and runs LoadConfig, after which the tests read the fields, the notes or the trace.
 * Two tests feed settings back through configOverride, the way a recording supplies them. One app
 * serves several loads within a test, so LoadConfig has to set its fields afresh and not build on
 * the previous file.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

#include "framework/config.h"
#include "record_fixture.h"

using Framework::app;

// The fallback of 99 comes back only when no digit is found, as for "abc" or a lone "-". Otherwise
// reading stops at the first character that does not fit, so "0x10" gives 0, and numbers too large
// for an int stop at INT_MAX or INT_MIN.
TEST(ParseIniInt, ReadsLeadingDigitsLikeTheWindowsReader)
{
    struct Case {
        const char* text;
        int expected;
        // clang-format off
    } cases[] = {
        {"12", 12},  {"-5", -5},   {"+7", 7},   {"  42", 42},         {"3abc", 3},
        {"abc", 99}, {"", 99},     {"-", 99},   {"0x10", 0},          {"99999999999999999999", INT_MAX},
        {"-99999999999999999999", INT_MIN},     {"2147483647", INT_MAX}, {"-2147483648", INT_MIN},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(Framework::ParseIniInt(c.text, 99), c.expected) << '"' << c.text << '"';
}

class ConfigTest : public ::testing::Test {
protected:
    void Load(const std::string& contents)
    {
        // The temporary stream is closed when this statement ends, so LoadConfig finds the
        // complete file.
        std::ofstream(path, std::ios::binary) << contents;
        // app receives a pointer into path, so path must not change or go away while app may still
        // read the file.
        app->configPathOverride = path.c_str();
        app->LoadConfig();
    }
    // remove_all copes with what the tests leave at this path: a file, a directory or nothing.
    ~ConfigTest() override { std::filesystem::remove_all(path); }

    RecordFixture record;
    std::string path =
        (std::filesystem::temp_directory_path() / ("mimi-config-" + std::to_string(getpid()) + ".ini")).string();
};

TEST_F(ConfigTest, NoFileGivesTheDefaults)
{
    app->configPathOverride = "/nonexistent/Mimi.ini";
    app->LoadConfig();
    EXPECT_FALSE(app->fullScreen);
    EXPECT_FALSE(app->smallWindow);
    EXPECT_TRUE(app->defaultPosition);
    EXPECT_TRUE(app->hardware);
    EXPECT_FALSE(app->freeRunning);
    EXPECT_TRUE(app->waitVSync);
    EXPECT_FALSE(app->halfDraw);
    EXPECT_TRUE(app->bgm);
    EXPECT_TRUE(app->se);
    EXPECT_EQ(app->bgmVolume, 255);
    EXPECT_EQ(app->seVolume, 255);
    EXPECT_FALSE(app->log);
    EXPECT_FALSE(app->invincibility);
}

// FpsControl sets two fields at once: 0 clears both, 2 sets freeRunning alone, 3 sets both, and an
// unknown 7 gives the default of waitVSync alone. Volumes are held within 0 to 255, so 300 gives
// 255 and -5 gives 0.
TEST_F(ConfigTest, ValuesClampsAndPacingModes)
{
    struct Case {
        const char* ini;
        bool freeRunning, waitVSync;
        int seVolume, bgmVolume;
    } cases[] = {
        {"[Draw]\nFpsControl=0\n", false, false, 255, 255},
        {"[Draw]\nFpsControl=2\n", true, false, 255, 255},
        {"[Draw]\nFpsControl=3\n", true, true, 255, 255},
        {"[Draw]\nFpsControl=7\n", false, true, 255, 255},
        {"[Sound]\nSeVolume=300\nBgmVolume=-5\n", false, true, 255, 0},
        {"[Sound]\nSeVolume=99999999999999\nBgmVolume=12\n", false, true, 255, 12},
        // names without regard to case, CRLF line ends, garbage lines, a repeated key: the first counts
        {"garbage\r\n[sound]\r\nsevolume = 7\r\n=x\r\n[[[\r\n[SOUND]\r\nSEVOLUME=8\r\n", false, true, 7, 255},
    };
    // A line longer than the reader's 200 bytes is cut; what is left of it is a bad line, passed over.
    const std::string longComment = "[Sound]\n;" + std::string(400, 'x') + "\nSeVolume=9\n[Draw]\nFpsControl=0";
    Load(longComment);
    // The value stands after the overlong comment, so the rest of that line must not end the
    // [Sound] section.
    EXPECT_EQ(app->seVolume, 9);
    EXPECT_FALSE(app->waitVSync) << "the last line, without a line end";
    for (const Case& c : cases) {
        // No reset comes between the loads. SeVolume is still 9 from the file above, and the first
        // case expects 255, so a missing key must restore its default.
        Load(c.ini);
        EXPECT_EQ(app->freeRunning, c.freeRunning) << c.ini;
        EXPECT_EQ(app->waitVSync, c.waitVSync) << c.ini;
        EXPECT_EQ(app->seVolume, c.seVolume) << c.ini;
        EXPECT_EQ(app->bgmVolume, c.bgmVolume) << c.ini;
    }
}

TEST_F(ConfigTest, WindowSettingsReachThePlatform)
{
    Load("[Window]\nFullScreen=1\nSmallWindow=1\nDefaultPosition=0\nPositionX=40\nPositionY=-3\nGraphicDevice=1\n"
         "[Draw]\nHardware=0\n[Debug]\nLog=1\nInvincibility=5\n");
    record.ClearTrace();
    ASSERT_EQ(app->PreInitLibrary(), 0);
    // The whole text is compared, so the order of the calls counts too. FullScreen=1 shows up as
    // window mode 0, and SetVSyncWait is 1 because the file has no FpsControl.
    EXPECT_EQ(
        record.Trace(),
        "SetWindowTitle \"ほしぞら★ ころころみみこ\"\nChangeWindowMode 0\nSetHardwareRendering 0\nSetVSyncWait 1\n"
        "SetScreenMode 512 384 32 60\nEnablePlatformLog 1\nMoveWindowTo 40 -3\n"
        "SelectGraphicsDevice 1\n");
    EXPECT_TRUE(app->invincibility);
}

TEST_F(ConfigTest, DefaultPositionIgnoresThePositionKeys)
{
    Load("[Window]\nPositionX=40\nPositionY=50\n");
    record.ClearTrace();
    app->PreInitLibrary();
    // DefaultPosition is missing and so stays true, which leaves the window where the system puts
    // it.
    EXPECT_EQ(record.Trace().find("MoveWindowTo"), std::string::npos);
}

TEST_F(ConfigTest, ADirectoryInPlaceOfTheFileGivesTheDefaults)
{
    // On Linux a directory can be opened for reading and fails only at the first read, so a
    // successful open does not prove there is a file to parse.
    std::filesystem::create_directory(path);
    app->configPathOverride = path.c_str();
    app->LoadConfig();
    EXPECT_EQ(app->seVolume, 255);
    EXPECT_TRUE(app->waitVSync);
}

namespace {
// Every field LoadConfig sets.
std::vector<int> ConfigFields()
{
    // The flags widen to int so that one comparison covers the lot. A field LoadConfig gains must
    // be added here, or the read-back test would not notice its loss.
    return {app->fullScreen, app->smallWindow, app->graphicDevice, app->defaultPosition, app->positionX, app->positionY,
            app->hardware,   app->freeRunning, app->waitVSync,     app->halfDraw,        app->bgm,       app->se,
            app->seVolume,   app->bgmVolume,   app->log,           app->invincibility};
}
// The comparison is exact, including case. The replay test uses the result directly as an index,
// so the names it passes must stand in Keys.
int KeyIndex(const char* key)
{
    for (int i = 0; i < Framework::IniValues::KeyCount; ++i) {
        if (std::string(Framework::IniValues::Keys[i].key) == key)
            return i;
    }
    return -1;
}
} // namespace

// What a recording keeps of the settings gives, read back, the same application.
TEST_F(ConfigTest, EffectiveSettingsReadBackToTheSameSettings)
{
    const char* const inis[] = {
        "",
        "[Window]\nFullScreen=1\nSmallWindow=3\nGraphicDevice=2\nDefaultPosition=0\nPositionX=-40\nPositionY=70\n"
        "[Draw]\nHardware=0\nFpsControl=2\nHalfDraw=1\n[Sound]\nBgm=0\nSe=0\nSeVolume=900\nBgmVolume=-5\n"
        "[Debug]\nLog=1\nInvincibility=1\n",
        "[Draw]\nFpsControl=0\n",
        "[Draw]\nFpsControl=3\n",
        "[Draw]\nFpsControl=7\n[Sound]\nSeVolume=12\n",
    };
    for (const char* ini : inis) {
        Load(ini);
        const std::vector<int> loaded = ConfigFields();
        // These are the values in effect, not the text of the file: SeVolume=900 has already
        // become 255 and BgmVolume=-5 has become 0.
        const auto values = Framework::EffectiveSettings(*app);
        const Framework::IniValues recorded = Framework::RecordedSettings(values, true);
        // Without the reset, fields left over from the first load could match even if the recorded
        // settings were never applied.
        app->Reset();
        app->configPathOverride = "";
        app->configOverride = &recorded;
        app->LoadConfig();
        // recorded lives for one pass of the loop, so app must let go of the pointer before the
        // pass ends.
        app->configOverride = nullptr;
        EXPECT_EQ(ConfigFields(), loaded) << ini;
    }
}

TEST_F(ConfigTest, AReplayTakesOnlyTheSettingsThatChangeTheGameFromTheRecording)
{
    // The recording says 1 for nearly everything and the file says 0, so the value of a field
    // shows which of the two it came from.
    std::vector<int> values(Framework::IniValues::KeyCount, 1);
    values[KeyIndex("SeVolume")] = 10;
    values[KeyIndex("FpsControl")] = 2;
    const Framework::IniValues recorded = Framework::RecordedSettings(values, false);
    app->configOverride = &recorded;
    Load("[Window]\nFullScreen=0\nSmallWindow=0\n[Draw]\nHalfDraw=0\nHardware=0\n[Sound]\nBgm=0\n[Debug]"
         "\nInvincibility=0\n");
    app->configOverride = nullptr;
    // From the recording
    EXPECT_TRUE(app->smallWindow);
    EXPECT_TRUE(app->halfDraw);
    EXPECT_TRUE(app->invincibility);
    // The viewer's own
    EXPECT_FALSE(app->fullScreen);
    EXPECT_FALSE(app->hardware);
    EXPECT_FALSE(app->bgm);
    // The file names no SeVolume, so the default applies and not the recorded 10. In the same way
    // the recorded FpsControl of 2 must not turn on freeRunning.
    EXPECT_EQ(app->seVolume, 255);
    EXPECT_FALSE(app->freeRunning);
}

// What cannot be read is said, so that a setting quietly at its default is not a mystery; what can be
// read (leading digits, as the Windows reader takes them) says nothing.
TEST_F(ConfigTest, UnreadableValuesAndUnknownNamesAreNamed)
{
    struct Case {
        const char* text;
        const char* note; // a part of the one note expected; null: no note
    } cases[] = {
        {"[Sound]\nBgm=off\n", "[Sound] Bgm=off is not a number"},
        {"[Sound]\nBgmVolume=loud\n", "[Sound] BgmVolume=loud is not a number"},
        {"[Window]\nPositionX=\n", "[Window] PositionX= is not a number"},
        {"[ Sound ]\nBgm=0\n", "section \"[ Sound ]\" is not one the game reads"},
        {"[Window]\nFullScren=1\n", "[Window] FullScren is not a setting the game knows"},
        {"[Sound]\nBgmVolume=12px\nSe= -0\n", nullptr},
        {"; only a comment\n[sound]\nbgm=0\n", nullptr},
    };
    for (const Case& c : cases) {
        Load(c.text);
        if (!c.note) {
            // The streamed part is evaluated only when the check fails, so configNotes[0] is not
            // touched while the list is empty.
            EXPECT_TRUE(app->configNotes.empty()) << c.text << app->configNotes[0];
            continue;
        }
        // Exactly one note means that each load starts a new list, and that a key below an unknown
        // section is not reported on top of the section.
        ASSERT_EQ(app->configNotes.size(), 1u) << c.text;
        EXPECT_NE(app->configNotes[0].find(c.note), std::string::npos) << app->configNotes[0];
        EXPECT_EQ(app->configNotes[0].rfind(path, 0), 0u) << "the note names the file: " << app->configNotes[0];
    }
    // The value that could not be read takes the default.
    Load("[Sound]\nBgm=off\nBgmVolume=loud\n");
    EXPECT_TRUE(app->bgm);
    EXPECT_EQ(app->bgmVolume, 255);
    // A file full of mistakes gives a bounded list.
    std::string many = "[Nowhere]\n";
    // With [Nowhere] this makes 101 unknown sections. The list must stop one entry past MaxNotes,
    // so the test needs more mistakes than that limit.
    for (int i = 0; i < 100; ++i)
        many += "[Section" + std::to_string(i) + "]\nKey=1\n";
    Load(many);
    EXPECT_EQ(app->configNotes.size(), static_cast<std::size_t>(Framework::IniValues::MaxNotes) + 1);
}
