// Settings in the page address of the web build: the pairs become Mimi.ini's keys and the framework
// reads them with the ini's rules (names without case, the first given counts, clamps, defaults).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "app/web/page_settings.h"
#include "record_fixture.h"

namespace {

using Framework::app;

class PageSettings : public ::testing::Test {
protected:
    void Load(const std::string& pairs)
    {
        std::ofstream(path, std::ios::binary) << IniFromPageSettings(pairs);
        app->configPathOverride = path.c_str();
        app->LoadConfig();
    }
    ~PageSettings() override { std::filesystem::remove(path); }

    RecordFixture record;
    std::string path =
        (std::filesystem::temp_directory_path() / ("mimi-page-" + std::to_string(getpid()) + ".ini")).string();
};

TEST_F(PageSettings, ReadWithTheIniRules)
{
    Load("smallwindow=1\nBGM=0\nBgmVolume=300\nSeVolume=-5\nFpsControl=2");
    EXPECT_TRUE(app->smallWindow);
    EXPECT_FALSE(app->bgm);
    EXPECT_EQ(app->bgmVolume, 255);
    EXPECT_EQ(app->seVolume, 0);
    EXPECT_TRUE(app->freeRunning);
    EXPECT_FALSE(app->waitVSync);

    Load("Bgm=0\nbgm=1\nInvincibility=1");
    EXPECT_FALSE(app->bgm) << "the first one given counts";
    EXPECT_TRUE(app->invincibility);
}

TEST_F(PageSettings, UnknownBrokenAndMeaninglessOnesChangeNothingElse)
{
    // A carriage return cannot start a line of its own; names without "=" and unknown names are
    // passed over; window settings are accepted (and mean nothing in a page).
    Load("Se=0\rInvincibility=1\nHardware\n=5\nNonsense=1\nPositionX=5\nDefaultPosition=0\nFpsControl=7");
    EXPECT_FALSE(app->se);
    EXPECT_FALSE(app->invincibility);
    EXPECT_EQ(app->positionX, 5);
    EXPECT_FALSE(app->defaultPosition);
    EXPECT_TRUE(app->hardware);
    EXPECT_FALSE(app->freeRunning) << "FpsControl 7 acts as 1";
    EXPECT_TRUE(app->waitVSync);
    EXPECT_EQ(app->bgmVolume, 255);
    EXPECT_FALSE(app->smallWindow);

    Load("");
    EXPECT_TRUE(app->se);
    EXPECT_TRUE(app->bgm);
    EXPECT_EQ(app->seVolume, 255);
}

} // namespace
