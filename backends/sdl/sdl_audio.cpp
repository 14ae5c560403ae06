// Sound effects on SDL2_mixer channels; music through our own MIDI sequencer (formats/midi_song) feeding
// FluidSynth from SDL2_mixer's music hook (DIFFERENCES.md D4 for the pause, D14 for the loop).
//
// Why not Mix_PlayMusic for MIDI: its player reports a piece as playing for about three seconds
// after the end-of-track (it waits for the last voices to die away), so every loop of the music
// had a long hole. Our sequencer jumps back to the first tick on the very sample where the
// end-of-track falls, and the SoundFont is read once instead of on every load.
// Without a SoundFont the music is silent and the game says so once: SDL2_mixer's own MIDI player
// plays ten decibels above the game's level and clips. A readable MIDI file always gets a handle.
#include "backends/sdl/sdl_audio.h"

#include "platform/file_read.h"
#include "formats/midi_sequencer.h"
#include "formats/midi_song.h"
#include "platform/platform.h"
#include "platform/problem_report.h"
#include "backends/sdl/music_synth.h"
#include "backends/sdl/sdl_holders.h"
#include "formats/wav_decode.h"
#include "platform/arguments.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Platform {

static_assert(MIX_MAX_VOLUME == VolumeSteps, "the mixer's volume steps are the ones platform/arguments.h counts in");

namespace {

constexpr int MixerFrequency = 44100;
constexpr int MixerChunk = 1024;
constexpr int MixerChannels = 32;
// The hook's buffer is cut into pieces of this size.
constexpr int RenderFrames = MusicSynth::RenderFrames;
// The longest sound effect taken: the game's longest lasts a second; a file at the size limit holds
// 95 s at CD quality. Keeps a file of few samples at a low rate from growing a hundredfold.
constexpr std::size_t MaxEffectSeconds = 100;

} // namespace

struct SdlAudio::Impl {
    struct Sound {
        Mix_Chunk* chunk = nullptr; // null when decoded without a mixer (silent)
        int firstChannel = 0;
        int buffers = 1;
        int nextBuffer = 0;
        int volume = MIX_MAX_VOLUME;
    };
    struct Music {
        std::vector<std::uint8_t> bytes;
        MidiSong song;
        bool sequenced = false; // played by our sequencer (false: silent, there is no synthesiser)
    };

    bool open = false;
    bool mixerInitDone = false;
    int sampleRate = MixerFrequency;
    int outChannels = 2;
    Uint16 sampleFormat = AUDIO_S16SYS;
    int channelsAllocated = 0;
    int nextChannel = 0;
    std::vector<Sound> sounds;
    // A fixed table: the hook reads a piece by its handle while the game may be loading another.
    static constexpr int MaxMusic = 16;
    std::array<Music, MaxMusic> musics;
    int musicCount = 0;
    int musicVolume = MIX_MAX_VOLUME;

    // The synthesiser, made on the first piece of music.
    bool synthTried = false;
    MusicSynth synth;
    std::vector<std::int16_t> renderBuffer;

    // Requests from the game's thread to the audio thread. The sequencer's state below them is
    // touched only by the audio thread (the hook) once the hook is installed.
    static constexpr int NoRequest = -2, HaltRequest = -1;
    std::atomic<int> request{NoRequest};
    std::atomic<int> requestLoops{1};
    std::atomic<int> hookVolume{MIX_MAX_VOLUME};
    std::atomic<bool> paused{false}; // the game is in the background: hold the music where it is
    // The whole output's level, ramped by the audio thread towards fadeTarget (0 or FadeSteps) one
    // step a frame, so that a pause or a resume never jumps: fadeLevel is the audio thread's, the
    // game's thread reads it to know when a fade out is done.
    static constexpr int FadeSteps = 256; // about 6 ms at 44.1 kHz
    std::atomic<int> fadeTarget{FadeSteps};
    std::atomic<int> fadeLevel{FadeSteps};
    void Fade(Uint8* stream, int len);
    static void PostMix(void* self, Uint8* stream, int len) { static_cast<Impl*>(self)->Fade(stream, len); }
    MidiSequencer sequencer;
    bool hooked = false;

    bool MakeSynth();
    Mix_Chunk* MakeChunk(const DecodedSound& decoded) const;
    void Render(Uint8* stream, int len);
    static void Hook(void* self, Uint8* stream, int len) { static_cast<Impl*>(self)->Render(stream, len); }
};

bool SdlAudio::Impl::MakeSynth()
{
    if (synthTried)
        return synth.IsOpen();
    synthTried = true;
    if (!open)
        return false;
    if (!synth.Open(sampleRate)) {
        // SDL2_mixer's own MIDI player would step in here, ten decibels louder than the game's
        // music and clipping: silence and a word on how to get the music is the better choice.
        ReportProblem("no SoundFont could be loaded (%s): the music is silent. Install a General MIDI SoundFont "
                      "(Debian: timgm6mb-soundfont) or name one in SDL_SOUNDFONTS",
                      MusicSynth::SoundFontsLookedFor().c_str());
        return false;
    }
    SDL_LogInfo(SDL_LOG_CATEGORY_CUSTOM, "Music: our MIDI sequencer through FluidSynth %s at %d Hz, SoundFont %s",
                MusicSynth::Version().c_str(), sampleRate, synth.SoundFonts().c_str());
    renderBuffer.assign(std::size_t(RenderFrames) * 2, 0);
    Mix_HookMusic(&Impl::Hook, this);
    hooked = true;
    return true;
}

// The audio thread, after everything is mixed: the level follows its target a step a frame.
void SdlAudio::Impl::Fade(Uint8* stream, int len)
{
    const int target = fadeTarget.load();
    int level = fadeLevel.load();
    if (level == target && level == FadeSteps)
        return;
    const int frames = len / (outChannels * (sampleFormat == AUDIO_F32SYS ? 4 : 2));
    for (int f = 0; f < frames; ++f) {
        level += level < target ? 1 : level > target ? -1 : 0;
        for (int c = 0; c < outChannels; ++c) {
            const std::size_t at = std::size_t(f) * std::size_t(outChannels) + std::size_t(c);
            if (sampleFormat == AUDIO_F32SYS) {
                float* sample = reinterpret_cast<float*>(stream) + at;
                *sample = *sample * float(level) / FadeSteps;
            } else if (sampleFormat == AUDIO_S16SYS) {
                std::int16_t* sample = reinterpret_cast<std::int16_t*>(stream) + at;
                *sample = std::int16_t(*sample * level / FadeSteps);
            }
        }
    }
    fadeLevel.store(level);
}

// A decoded effect in the mixer's own format, rate and channels; null when SDL cannot convert it or
// it lasts longer than any effect should.
Mix_Chunk* SdlAudio::Impl::MakeChunk(const DecodedSound& decoded) const
{
    const std::size_t frames = decoded.samples.size() / std::size_t(decoded.channels);
    if (frames == 0 || frames / std::size_t(decoded.rate) >= MaxEffectSeconds)
        return nullptr;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_F32SYS, Uint8(decoded.channels), decoded.rate, sampleFormat, Uint8(outChannels),
                          sampleRate) < 0)
        return nullptr;
    const std::size_t length = decoded.samples.size() * sizeof(float);
    if (length > std::size_t(INT32_MAX) / std::size_t(cvt.len_mult))
        return nullptr;
    auto* buffer = static_cast<Uint8*>(SDL_malloc(length * std::size_t(cvt.len_mult)));
    if (!buffer)
        return nullptr;
    std::memcpy(buffer, decoded.samples.data(), length);
    cvt.buf = buffer;
    cvt.len = int(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        SDL_free(buffer);
        return nullptr;
    }
    const int converted = cvt.needed ? cvt.len_cvt : cvt.len;
    auto* chunk = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
    if (!chunk || converted <= 0) {
        SDL_free(chunk);
        SDL_free(buffer);
        return nullptr;
    }
    // Mix_FreeChunk gives both back with SDL_free, as for a chunk SDL_mixer made itself.
    chunk->allocated = 1;
    chunk->abuf = buffer;
    chunk->alen = Uint32(converted);
    chunk->volume = MIX_MAX_VOLUME;
    return chunk;
}

// The audio thread: take a pending start or halt, then render in pieces that end on event times.
void SdlAudio::Impl::Render(Uint8* stream, int len)
{
    if (paused.load()) {
        std::memset(stream, 0, std::size_t(len));
        return;
    }
    const int asked = request.exchange(NoRequest);
    if (asked == HaltRequest) {
        synth.ReleaseAll(); // let the last notes ring out
        sequencer = MidiSequencer();
    } else if (asked != NoRequest) {
        synth.Reset();
        sequencer = MidiSequencer();
        if (asked >= 0 && asked < MaxMusic && musics[asked].sequenced)
            sequencer = MidiSequencer(musics[asked].song, sampleRate, requestLoops.load() != 0);
    }
    int frames = len / (outChannels * 2);
    auto* out = reinterpret_cast<std::int16_t*>(stream);
    const int volume = hookVolume.load();
    if (!sequencer.Playing() && !synth.Sounding()) {
        std::memset(stream, 0, std::size_t(len));
        return;
    }
    while (frames > 0) {
        const int step = sequencer.Advance(std::min(frames, RenderFrames), synth.Sink());
        synth.Render(renderBuffer.data(), step);
        for (int i = 0; i < step; ++i) {
            const int left = renderBuffer[2 * i] * volume / MIX_MAX_VOLUME;
            const int right = renderBuffer[2 * i + 1] * volume / MIX_MAX_VOLUME;
            if (outChannels == 1) {
                out[0] = std::int16_t((left + right) / 2);
            } else {
                out[0] = std::int16_t(left);
                out[1] = std::int16_t(right);
                for (int c = 2; c < outChannels; ++c)
                    out[c] = 0;
            }
            out += outChannels;
        }
        frames -= step;
    }
}

SdlAudio::SdlAudio() : impl(std::make_unique<Impl>()) {}

SdlAudio::~SdlAudio() { Close(); }

void SdlAudio::Open()
{
    if (impl->open)
        return;
    auto tryOpen = [] {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return false;
        if (Mix_OpenAudio(MixerFrequency, AUDIO_S16SYS, 2, MixerChunk) != 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        return true;
    };
    bool ok = tryOpen();
    if (!ok) {
        // No sound device on this machine: the dummy driver keeps every call working, silently.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        ok = tryOpen();
        std::fprintf(stderr, ok ? "No sound device: the game runs silently.\n"
                                : "No sound at all (the mixer does not open): the game runs silently.\n");
    }
    if (!ok)
        return;
    impl->open = true;
    Mix_Init(0);
    impl->mixerInitDone = true;
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels) != 0) {
        impl->sampleRate = frequency;
        impl->outChannels = channels;
        impl->sampleFormat = format;
    }
    impl->channelsAllocated = Mix_AllocateChannels(MixerChannels);
    impl->fadeTarget.store(Impl::FadeSteps);
    impl->fadeLevel.store(Impl::FadeSteps);
    Mix_SetPostMix(&Impl::PostMix, impl.get());
    Mix_VolumeMusic(impl->musicVolume);
    const char* driver = SDL_GetCurrentAudioDriver();
    SDL_LogInfo(SDL_LOG_CATEGORY_CUSTOM, "Audio: %s driver, %d Hz, %d channels, sample format 0x%04x",
                driver ? driver : "no", impl->sampleRate, impl->outChannels, unsigned(impl->sampleFormat));
}

void SdlAudio::Close()
{
    if (!impl->open)
        return;
    Mix_HaltChannel(-1);
    Mix_SetPostMix(nullptr, nullptr);
    if (impl->hooked)
        Mix_HookMusic(nullptr, nullptr); // waits for the audio thread to leave the hook
    impl->hooked = false;
    Mix_HaltMusic();
    for (auto& sound : impl->sounds)
        if (sound.chunk)
            Mix_FreeChunk(sound.chunk);
    impl->sounds.clear();
    for (auto& music : impl->musics)
        music = Impl::Music{};
    impl->musicCount = 0;
    impl->sequencer = MidiSequencer();
    impl->synth.Close();
    impl->synthTried = false;
    Mix_CloseAudio();
    if (impl->mixerInitDone)
        Mix_Quit();
    impl->mixerInitDone = false;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    impl->open = false;
    impl->nextChannel = 0;
}

int SdlAudio::LoadSound(const char* path, int buffers)
{
    std::vector<unsigned char> bytes;
    if (!ReadWholeFile(path, MaxSoundFileBytes, bytes))
        return -1;
    Impl::Sound sound;
    sound.buffers = std::clamp(buffers, 1, 16);
    // Our own reader, the page's and the headless backend's: a cut file is broken, not half a sound
    // (DIFFERENCES.md D3), and nothing is allocated on a header's word (SDL's reader asked for 4 GB
    // for a small file whose data chunk claimed that much).
    DecodedSound decoded;
    if (!DecodeWav(bytes.data(), bytes.size(), decoded))
        return -1;
    if (impl->open) {
        sound.chunk = impl->MakeChunk(decoded);
        if (!sound.chunk)
            return -1;
        // Each sound owns a block of channels, one per buffer; we pick them ourselves in turn.
        sound.firstChannel = impl->nextChannel;
        impl->nextChannel += sound.buffers;
        if (impl->nextChannel > impl->channelsAllocated)
            impl->channelsAllocated = Mix_AllocateChannels(std::max(impl->nextChannel, impl->channelsAllocated * 2));
    }
    impl->sounds.push_back(sound);
    return int(impl->sounds.size()) - 1;
}

void SdlAudio::SetSoundVolume(int volume, int handle)
{
    if (handle < 0 || handle >= int(impl->sounds.size()))
        return;
    impl->sounds[handle].volume = MixerVolume(volume);
}

void SdlAudio::StartSound(int handle, int playType, int fromStart)
{
    if (handle < 0 || handle >= int(impl->sounds.size()))
        return;
    Impl::Sound& sound = impl->sounds[handle];
    if (!sound.chunk)
        return;
    const int channel = sound.firstChannel + sound.nextBuffer;
    sound.nextBuffer = (sound.nextBuffer + 1) % sound.buffers;
    if (!fromStart && Mix_Playing(channel))
        return; // let it sound on
    Mix_Volume(channel, sound.volume);
    Mix_PlayChannel(channel, sound.chunk, playType == PlayLoop ? -1 : 0);
}

void SdlAudio::StopSound(int handle)
{
    if (handle < 0 || handle >= int(impl->sounds.size()))
        return;
    const Impl::Sound& sound = impl->sounds[handle];
    if (!sound.chunk)
        return;
    for (int i = 0; i < sound.buffers; ++i)
        Mix_HaltChannel(sound.firstChannel + i);
}

int SdlAudio::LoadMusicMem(const char* path)
{
    if (!path)
        return -1;
    Impl::Music music;
    if (!ReadWholeFile(path, MaxMusicFileBytes, music.bytes) ||
        !MidiFileComplete(music.bytes.data(), music.bytes.size()))
        return -1;
    MidiSong song;
    if (!ParseMidiSong(music.bytes.data(), music.bytes.size(), song))
        return -1;
    // Without a synthesiser (no SoundFont, no sound device) a readable piece still gets its handle
    // and is silent.
    if (impl->MakeSynth()) {
        music.song = std::move(song);
        music.sequenced = true;
    }
    if (impl->musicCount >= Impl::MaxMusic)
        return -1;
    impl->musics[impl->musicCount] = std::move(music);
    return impl->musicCount++;
}

void SdlAudio::StartMusic(int handle, int playType)
{
    if (handle < 0 || handle >= impl->musicCount)
        return;
    Impl::Music& music = impl->musics[handle];
    const bool loops = playType == PlayLoop;
    if (music.sequenced) {
        impl->requestLoops.store(loops ? 1 : 0);
        impl->request.store(handle);
    }
}

void SdlAudio::HaltMusic(int handle)
{
    if (handle < 0 || handle >= impl->musicCount)
        return;
    if (impl->musics[handle].sequenced)
        impl->request.store(Impl::HaltRequest);
}

void SdlAudio::Pause(bool pause)
{
    if (!impl->open)
        return;
    // Out: the level falls to nothing over a few milliseconds while everything still plays, then it
    // all holds. In: everything goes on and the level rises again. A device that stopped calling
    // back (unplugged) is waited for a tenth of a second at most (DIFFERENCES.md D22).
    if (pause) {
        impl->fadeTarget.store(0);
        for (int waited = 0; impl->fadeLevel.load() > 0 && waited < 100; ++waited)
            SDL_Delay(1);
        impl->paused.store(true);
        Mix_Pause(-1);
        Mix_PauseMusic();
    } else {
        impl->paused.store(false);
        Mix_Resume(-1);
        Mix_ResumeMusic();
        impl->fadeTarget.store(Impl::FadeSteps);
    }
}

void SdlAudio::SetMusicVolume(int volume)
{
    impl->musicVolume = MixerVolume(volume);
    impl->hookVolume.store(impl->musicVolume);
    if (impl->open)
        Mix_VolumeMusic(impl->musicVolume);
}

} // namespace Platform
