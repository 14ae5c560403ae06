// SdlAudio on the dummy audio driver: handles, the three-buffer rule, failures that must not crash.
#include "platform/platform.h"
#include "backends/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

struct SdlAudioTest : ::testing::Test {
    Platform::SdlAudio audio;
    void SetUp() override { audio.Open(); }
};

TEST_F(SdlAudioTest, FourthPlayTakesTheFirstBufferAgain)
{
    const int coin = audio.LoadSound("Resource/sound/coin03.wav", 3);
    ASSERT_GE(coin, 0);
    audio.SetSoundVolume(200, coin);
    for (int i = 0; i < 4; ++i)
        audio.StartSound(coin, Platform::PlayBack, 1);
    EXPECT_EQ(Mix_Playing(-1), 3);
    audio.StopSound(coin);
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(SdlAudioTest, BadFilesFailAndBadHandlesAreIgnored)
{
    const char* broken = "sdl_audio_test_broken.wav";
    std::ofstream(broken) << "RIFF not really";
    EXPECT_EQ(audio.LoadSound("Resource/sound/no_such.wav", 3), -1);
    EXPECT_EQ(audio.LoadSound(broken, 3), -1);
    EXPECT_EQ(audio.LoadMusicMem("Resource/sound/no_such.mid"), -1);
    EXPECT_EQ(audio.LoadMusicMem(broken), -1);
    std::remove(broken);
    for (int handle : {-1, 0, 7, 1000}) {
        audio.SetSoundVolume(255, handle);
        audio.StartSound(handle, Platform::PlayLoop, 1);
        audio.StopSound(handle);
        audio.StartMusic(handle, Platform::PlayLoop);
        audio.HaltMusic(handle);
    }
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(SdlAudioTest, MusicLoadsAndPlays)
{
    audio.SetMusicVolume(128);
    const int title = audio.LoadMusicMem("Resource/sound/morobito_l.mid");
    const int game = audio.LoadMusicMem("Resource/sound/kiyosi_l.mid");
    ASSERT_GE(title, 0);
    ASSERT_GE(game, 0);
    EXPECT_NE(title, game);
    audio.StartMusic(title, Platform::PlayLoop);
    SDL_Delay(50);
    audio.StartMusic(game, Platform::PlayLoop);
    SDL_Delay(50);
    audio.HaltMusic(game);
}

TEST(SdlAudioWithoutSoundFont, ReadableMidiStillGetsAHandle)
{
    setenv("SDL_SOUNDFONTS", "/nonexistent/none.sf2", 1);
    Platform::SdlAudio audio;
    audio.Open();
    const int music = audio.LoadMusicMem("Resource/sound/jinglebells_l.mid");
    EXPECT_GE(music, 0);
    audio.StartMusic(music, Platform::PlayLoop);
    audio.HaltMusic(music);
    audio.Close();
    unsetenv("SDL_SOUNDFONTS");
}

} // namespace
