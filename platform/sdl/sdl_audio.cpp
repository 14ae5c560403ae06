// Sound effects on SDL2_mixer channels; music through our own MIDI sequencer (platform/midi) feeding
// FluidSynth from SDL2_mixer's music hook (DIFFERENCES.md D4 for the pause, D14 for the loop).
//
// Why not Mix_PlayMusic for MIDI: its player reports a piece as playing for about three seconds
// after the end-of-track (it waits for the last voices to die away), so every loop of the music
// had a long hole. Our sequencer jumps back to the first tick on the very sample where the
// end-of-track falls, and the SoundFont is read once instead of on every load.
// Without FluidSynth or a SoundFont we fall back to Mix_LoadMUS_RW (whatever MIDI player SDL2_mixer
// has), and failing that the music is silent; a readable MIDI file always gets a handle.
#include "platform/sdl/sdl_audio.h"

#include "platform/file_read.h"
#include "platform/midi/midi_sequencer.h"
#include "platform/midi/midi_song.h"
#include "platform/platform.h"
#include "platform/sdl/music_synth.h"
#include "platform/sdl/sdl_holders.h"
#include "platform/wav_decode.h"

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
        std::vector<std::uint8_t> bytes; // kept: Mix_LoadMUS_RW reads from them while playing
        MidiSong song;
        bool sequenced = false;        // played by our sequencer
        Mix_Music* mixMusic = nullptr; // fallback player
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
    bool silentMusicSaid = false;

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
    MidiSequencer sequencer;
    bool hooked = false;
    int mixMusicPlaying = -1; // handle of the fallback music playing

    void SayOnce(bool& said, const char* text)
    {
        if (!said)
            std::fprintf(stderr, "%s\n", text);
        said = true;
    }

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
    if (!open || !synth.Open(sampleRate))
        return false;
    renderBuffer.assign(std::size_t(RenderFrames) * 2, 0);
    Mix_HookMusic(&Impl::Hook, this);
    hooked = true;
    return true;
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
    Mix_Init(MIX_INIT_MID);
    impl->mixerInitDone = true;
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels) != 0) {
        impl->sampleRate = frequency;
        impl->outChannels = channels;
        impl->sampleFormat = format;
    }
    impl->channelsAllocated = Mix_AllocateChannels(MixerChannels);
    Mix_VolumeMusic(impl->musicVolume);
    if (!SDL_getenv("SDL_SOUNDFONTS"))
        Mix_SetSoundFonts(DebianSoundFont);
}

void SdlAudio::Close()
{
    if (!impl->open)
        return;
    Mix_HaltChannel(-1);
    if (impl->hooked)
        Mix_HookMusic(nullptr, nullptr); // waits for the audio thread to leave the hook
    impl->hooked = false;
    Mix_HaltMusic();
    for (auto& sound : impl->sounds)
        if (sound.chunk)
            Mix_FreeChunk(sound.chunk);
    for (auto& music : impl->musics)
        if (music.mixMusic)
            Mix_FreeMusic(music.mixMusic);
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
    impl->sounds[handle].volume = std::clamp(volume, 0, 255) * MIX_MAX_VOLUME / 255;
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
    const bool parsed = ParseMidiSong(music.bytes.data(), music.bytes.size(), song);
    if (parsed && impl->MakeSynth()) {
        music.song = std::move(song);
        music.sequenced = true;
    } else if (impl->open && !impl->hooked) {
        // SDL2_mixer's own MIDI player, if it has one that works here.
        if (SDL_RWops* rw = SDL_RWFromConstMem(music.bytes.data(), int(music.bytes.size())))
            music.mixMusic = Mix_LoadMUS_RW(rw, 1);
    }
    if (!parsed && !music.mixMusic)
        return -1;
    if (!music.sequenced && !music.mixMusic)
        impl->SayOnce(impl->silentMusicSaid, "No MIDI synthesiser or SoundFont: the music is silent.");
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
    if (impl->mixMusicPlaying >= 0)
        Mix_HaltMusic();
    impl->mixMusicPlaying = -1;
    if (music.sequenced) {
        impl->requestLoops.store(loops ? 1 : 0);
        impl->request.store(handle);
    } else if (music.mixMusic) {
        if (impl->hooked)
            impl->request.store(Impl::HaltRequest);
        if (Mix_PlayMusic(music.mixMusic, loops ? -1 : 1) == 0)
            impl->mixMusicPlaying = handle;
    }
}

void SdlAudio::HaltMusic(int handle)
{
    if (handle < 0 || handle >= impl->musicCount)
        return;
    if (impl->musics[handle].sequenced)
        impl->request.store(Impl::HaltRequest);
    if (impl->mixMusicPlaying == handle) {
        Mix_HaltMusic();
        impl->mixMusicPlaying = -1;
    }
}

void SdlAudio::Pause(bool pause)
{
    if (!impl->open)
        return;
    impl->paused.store(pause);
    if (pause) {
        Mix_Pause(-1);
        Mix_PauseMusic();
    } else {
        Mix_Resume(-1);
        Mix_ResumeMusic();
    }
}

void SdlAudio::SetMusicVolume(int volume)
{
    impl->musicVolume = std::clamp(volume, 0, 255) * MIX_MAX_VOLUME / 255;
    impl->hookVolume.store(impl->musicVolume);
    if (impl->open)
        Mix_VolumeMusic(impl->musicVolume);
}

} // namespace Platform
