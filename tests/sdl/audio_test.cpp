// SdlAudio on the dummy audio driver: handles, the three-buffer rule, failures that must not crash.
#include "platform/platform.h"
#include "backends/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Every test gets a fresh SdlAudio, opened before its body runs, so handles and playing channels
// don't carry over through this object.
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
    // Passing -1 counts all playing channels. Four starts on three buffers must leave three, which
    // also relies on the clip outlasting the loop.
    EXPECT_EQ(Mix_Playing(-1), 3);
    audio.StopSound(coin);
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(SdlAudioTest, BadFilesFailAndBadHandlesAreIgnored)
{
    const char* broken = "sdl_audio_test_broken.wav";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // loads below. It begins with RIFF, so checking those four letters alone would not reject it.
    std::ofstream(broken) << "RIFF not really";
    EXPECT_EQ(audio.LoadSound("Resource/sound/no_such.wav", 3), -1);
    EXPECT_EQ(audio.LoadSound(broken, 3), -1);
    EXPECT_EQ(audio.LoadMusicMem("Resource/sound/no_such.mid"), -1);
    EXPECT_EQ(audio.LoadMusicMem(broken), -1);
    std::remove(broken);
    // No load has succeeded on this object, so 0 and 7 are as invalid as -1 and 1000.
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
    // Gives the audio thread time to mix some of the piece, so the second start interrupts music
    // that is already under way.
    SDL_Delay(50);
    audio.StartMusic(game, Platform::PlayLoop);
    SDL_Delay(50);
    audio.HaltMusic(game);
}

// A RIFF WAVE file: the format chunk, then a data chunk that claims `claimed` bytes and holds `bytes`.
std::string WavFile(int format, int channels, int rate, int bits, std::uint32_t claimed, const std::string& bytes)
{
    // Lowest byte first: 44100 is 0xAC44, so four bytes come out as 44 AC 00 00.
    auto le = [](std::uint32_t v, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += static_cast<char>((v >> (8 * i)) & 0xFF);
        return out;
    };
    // Bytes per frame: 4 for 16-bit stereo, but 0 for the 4-bit mono case, as the division is
    // integral.
    const int align = channels * bits / 8;
    const std::string fmt =
        le(format, 2) + le(channels, 2) + le(rate, 4) + le(rate * align, 4) + le(align, 2) + le(bits, 2);
    // Only the data chunk's length can lie; the RIFF size below is taken from the real body.
    const std::string body = "WAVEfmt " + le(16, 4) + fmt + "data" + le(claimed, 4) + bytes;
    return "RIFF" + le(static_cast<std::uint32_t>(body.size()), 4) + body;
}

// The largest single request SDL made of its allocator while the watch was on.
std::size_t largestRequest = 0;
// Kept at namespace scope because SDL takes plain function pointers, so the hooks below cannot
// capture anything.
SDL_malloc_func realMalloc;
SDL_calloc_func realCalloc;
SDL_realloc_func realRealloc;
SDL_free_func realFree;

// Lives for one scope and puts the saved functions back at its end. Watches must not nest: the
// inner one would save the outer's hooks as the real functions, and they would then call
// themselves.
struct AllocationWatch {
    AllocationWatch()
    {
        SDL_GetMemoryFunctions(&realMalloc, &realCalloc, &realRealloc, &realFree);
        largestRequest = 0;
        SDL_SetMemoryFunctions(
            [](std::size_t n) {
                largestRequest = std::max(largestRequest, n);
                return realMalloc(n);
            },
            [](std::size_t n, std::size_t size) {
                largestRequest = std::max(largestRequest, n * size);
                return realCalloc(n, size);
            },
            [](void* p, std::size_t n) {
                largestRequest = std::max(largestRequest, n);
                return realRealloc(p, n);
            },
            realFree);
    }
    ~AllocationWatch() { SDL_SetMemoryFunctions(realMalloc, realCalloc, realRealloc, realFree); }
};

// Effects go through our own WAV reader and SDL's converter into the mixer's format: what the header
// says is checked against the bytes there before anything is allocated for them.
TEST_F(SdlAudioTest, EffectsAreDecodedByOurReaderAndConverted)
{
    struct Case {
        const char* what;
        std::string file;
        bool loads;
        // 1000 mono frames at 11.025 kHz become 4000 frames of 4 bytes, 16000; 4800 frames at 48
        // kHz become 4410, 17640. The hour at 1 kHz would grow from 3.6 MB to about 635 MB.
        std::size_t bytes; // the chunk's length in the mixer's format (44.1 kHz, 16-bit stereo)
    } cases[] = {
        {"16-bit mono at 44.1 kHz", WavFile(1, 1, 44100, 16, 2000, std::string(2000, '\x01')), true, 4000},
        {"8-bit mono at 11.025 kHz", WavFile(1, 1, 11025, 8, 1000, std::string(1000, '\x80')), true, 16000},
        {"float stereo at 48 kHz", WavFile(3, 2, 48000, 32, 4800 * 8, std::string(4800 * 8, '\0')), true, 17640},
        {"data claiming 4 GB", WavFile(1, 2, 44100, 16, 0xFFFFFFF0u, std::string(14000, '\x01')), false, 0},
        {"data cut short", WavFile(1, 1, 44100, 16, 4000, std::string(3000, '\x01')), false, 0},
        {"IMA ADPCM (not read)", WavFile(0x11, 1, 44100, 4, 1024, std::string(1024, '\x01')), false, 0},
        {"a rate of 1 Hz", WavFile(1, 1, 1, 16, 2000, std::string(2000, '\x01')), false, 0},
        {"an hour at 1 kHz, in a small file", WavFile(1, 1, 1000, 8, 3600000, std::string(3600000, '\x80')), false, 0},
    };
    const char* path = "sdl_audio_test_effect.wav";
    for (const Case& c : cases) {
        std::ofstream(path, std::ios::binary) << c.file;
        std::size_t largest = 0;
        int handle;
        {
            // The inner scope ends the watch before playback and the checks, so their requests are
            // not counted.
            AllocationWatch watch;
            handle = audio.LoadSound(path, 1);
            // The limit below is 200 times the file size but at least 1 MiB: the 14044-byte file
            // claiming 4 GB is allowed about 2.8 MB.
            largest = largestRequest;
        }
        // Never more than the decoded samples take, whatever the header says.
        EXPECT_LT(largest, std::max<std::size_t>(c.file.size() * 200, 1 << 20)) << c.what;
        if (!c.loads) {
            EXPECT_EQ(handle, -1) << c.what;
            continue;
        }
        ASSERT_GE(handle, 0) << c.what;
        audio.StartSound(handle, Platform::PlayBack, 1);
        int channel = -1;
        // The handle doesn't tell which mixer channel was used, so the playing one is searched
        // for. Each loaded case stops its sound at the end, leaving only the current one to find.
        for (int i = 0; i < MIX_CHANNELS * 4 && channel < 0; ++i)
            if (Mix_Playing(i))
                channel = i;
        ASSERT_GE(channel, 0) << c.what;
        const Mix_Chunk* chunk = Mix_GetChunk(channel);
        ASSERT_NE(chunk, nullptr);
        // The resampler may round at the ends.
        EXPECT_NEAR(static_cast<double>(chunk->alen), static_cast<double>(c.bytes), c.bytes * 0.02 + 16) << c.what;
        audio.StopSound(handle);
    }
    std::remove(path);
}

TEST(SdlAudioWithoutSoundFont, ReadableMidiStillGetsAHandle)
{
    // Set before Open, which is why this test makes its own SdlAudio instead of using the fixture.
    setenv("SDL_SOUNDFONTS", "/nonexistent/none.sf2", 1);
    Platform::SdlAudio audio;
    audio.Open();
    const int music = audio.LoadMusicMem("Resource/sound/jinglebells_l.mid");
    // An EXPECT rather than an ASSERT lets a failure run on to unsetenv, so the setting doesn't
    // reach later tests in the process.
    EXPECT_GE(music, 0);
    audio.StartMusic(music, Platform::PlayLoop);
    audio.HaltMusic(music);
    audio.Close();
    unsetenv("SDL_SOUNDFONTS");
}

} // namespace
