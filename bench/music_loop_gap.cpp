// music_loop_gap FILE.mid [game|mixer] [SECONDS]
// Plays a piece looping on SDL's disk audio driver (as fast as the synthesiser renders) and reports
// the silences in what was played: the longest one after the first note is the hole at the loop
// point when there is one. "game" plays through SdlAudio, "mixer" through Mix_PlayMusic for
// comparison. Record at least a piece and a half.
#include "platform/platform.h"
#include "backends/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <algorithm>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: music_loop_gap FILE.mid [game|mixer] [SECONDS]\n");
        return 2;
    }
    const std::string mode = argc > 2 ? argv[2] : "game";
    const double seconds = argc > 3 ? std::atof(argv[3]) : 150.0;
    const std::string raw = (std::filesystem::temp_directory_path() / "music_loop_gap.raw").string();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1); // no real-time pacing: record as fast as we can render

    // The device records silence while the piece loads: count from the moment it starts.
    auto waitForRecording = [&] {
        std::error_code error;
        const std::uintmax_t wanted = std::filesystem::file_size(raw, error) + std::uintmax_t(seconds * 44100) * 4;
        while (std::filesystem::file_size(raw, error) < wanted)
            SDL_Delay(10);
    };
    if (mode == "game") {
        Platform::SdlAudio audio;
        audio.Open();
        const std::uint32_t start = SDL_GetTicks();
        const int music = audio.LoadMusicMem(argv[1]);
        std::printf("LoadMusicMem: handle %d in %u ms\n", music, SDL_GetTicks() - start);
        if (music < 0)
            return 1;
        audio.StartMusic(music, Platform::PlayLoop);
        waitForRecording();
        audio.Close();
    } else {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0)
            return 1;
        Mix_Init(MIX_INIT_MID);
        Mix_SetSoundFonts("/usr/share/sounds/sf2/TimGM6mb.sf2");
        const std::uint32_t start = SDL_GetTicks();
        Mix_Music* music = Mix_LoadMUS(argv[1]);
        std::printf("Mix_LoadMUS: %s in %u ms\n", music ? "ok" : Mix_GetError(), SDL_GetTicks() - start);
        if (!music)
            return 1;
        Mix_PlayMusic(music, -1);
        waitForRecording();
        Mix_HaltMusic();
        Mix_FreeMusic(music);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    std::vector<std::int16_t> pcm(std::filesystem::file_size(raw) / 2);
    std::ifstream(raw, std::ios::binary).read(reinterpret_cast<char*>(pcm.data()), std::streamsize(pcm.size() * 2));
    if (!std::getenv("KEEP_RAW"))
        std::filesystem::remove(raw);
    const std::size_t frames = pcm.size() / 2;
    // Silence: 5 ms windows whose peak stays under -60 dBFS, counted after the first sound.
    constexpr int Threshold = 33;
    constexpr std::size_t Window = 220;
    std::size_t first = frames, last = 0, runStart = 0, longest = 0, longestAt = 0;
    int peak = 0;
    bool inRun = false;
    for (std::size_t w = 0; w + Window <= frames; w += Window) {
        int level = 0;
        for (std::size_t i = w; i < w + Window; ++i)
            level = std::max({level, std::abs(int(pcm[2 * i])), std::abs(int(pcm[2 * i + 1]))});
        peak = std::max(peak, level);
        const bool quiet = level < Threshold;
        if (!quiet && first == frames)
            first = w;
        if (!quiet)
            last = w + Window;
        if (first == frames)
            continue;
        if (quiet && !inRun)
            runStart = w, inRun = true;
        if (!quiet && inRun) {
            inRun = false;
            if (w - runStart > longest)
                longest = w - runStart, longestAt = runStart;
        }
    }
    std::printf("recorded %.2f s, peak %d, sound from %.3f s to %.3f s\n", frames / 44100.0, peak, first / 44100.0,
                last / 44100.0);
    std::printf("longest silence (< -60 dBFS) after the first sound: %.1f ms at %.3f s\n", longest * 1000.0 / 44100,
                longestAt / 44100.0);
    return 0;
}
