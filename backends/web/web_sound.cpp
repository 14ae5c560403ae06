/*
 * Decodes WAV files into one float array per channel, registers them with the page's audio and
 * forwards volume, start and stop by handle. Open must precede Load, which returns -1 otherwise.
 * The count of loaded sounds is the only record kept here, and the other calls use it to ignore
 * unknown handles.
 */
#include "backends/web/web_sound.h"

#include <algorithm>
#include <vector>

#include "formats/wav_decode.h"
#include "platform/file_read.h"
#include "platform/platform.h"

// Defined by web_sound.js (an emscripten JS library: a missing one fails the link).
extern "C" {
void mimi_audio_open();
void mimi_audio_close();
int mimi_add_sound(const float* planar, int channels, int frames, int rate, int buffers);
void mimi_sound_volume(int handle, double gain);
void mimi_sound_start(int handle, int loop, int fromStart);
void mimi_sound_stop(int handle);
}

namespace Platform {

void WebSound::Open()
{
    mimi_audio_open();
    open = true;
}

void WebSound::Close()
{
    mimi_audio_close();
    open = false;
}

int WebSound::Load(const char* path, int buffers)
{
    std::vector<unsigned char> bytes;
    DecodedSound sound;
    if (!open || !path || !ReadWholeFile(path, MaxSoundFileBytes, bytes) ||
        !DecodeWav(bytes.data(), bytes.size(), sound))
        return -1;
    // Web Audio takes one array per channel.
    const std::size_t frames = sound.samples.size() / static_cast<std::size_t>(sound.channels);
    // Interleaved samples are regrouped by channel: stereo L0 R0 L1 R1 becomes L0 L1 R0 R1.
    std::vector<float> planar(sound.samples.size());
    for (std::size_t f = 0; f < frames; ++f)
        for (int c = 0; c < sound.channels; ++c)
            planar[static_cast<std::size_t>(c) * frames + f] =
                sound.samples[f * static_cast<std::size_t>(sound.channels) + static_cast<std::size_t>(c)];
    const int handle =
        mimi_add_sound(planar.data(), sound.channels, static_cast<int>(frames), sound.rate, std::clamp(buffers, 1, 16));
    // Known accepts 0 to sounds - 1, so this count relies on the page numbering its sounds from 0
    // without gaps.
    if (handle >= 0)
        ++sounds;
    return handle;
}

void WebSound::SetVolume(int volume, int handle)
{
    if (Known(handle))
        mimi_sound_volume(handle, MixerGain(volume));
}

void WebSound::Start(int handle, int playType, int fromStart)
{
    // A play type other than PlayLoop plays once.
    if (Known(handle))
        mimi_sound_start(handle, playType == PlayLoop ? 1 : 0, fromStart);
}

void WebSound::Stop(int handle)
{
    if (Known(handle))
        mimi_sound_stop(handle);
}

} // namespace Platform
