/*
 * Checks MIDI files and passes playback to the page's script by handle. Load needs Open first and
 * yields the handles that Start and Halt accept; the volume applies without one.
 */
#include "backends/web/web_music.h"

#include <vector>

#include "backends/web/web_sound.h"
#include "formats/midi_song.h"
#include "platform/arguments.h"
#include "platform/file_read.h"
#include "platform/platform.h"

// Defined by web_music.js (an emscripten JS library: a missing one fails the link).
extern "C" {
void mimi_music_close();
int mimi_add_music(const char* name);
void mimi_music_start(int handle, int loop);
void mimi_music_halt(int handle);
void mimi_music_volume(double gain);
}

namespace Platform {

void WebMusic::Open() { open = true; }

void WebMusic::Close()
{
    mimi_music_close();
    open = false;
}

int WebMusic::Load(const char* path)
{
    std::vector<unsigned char> bytes;
    if (!open || !path || !ReadWholeFile(path, MaxMusicFileBytes, bytes) ||
        !MidiFileComplete(bytes.data(), bytes.size()))
        return -1;
    // Only the base name crosses to the script; the bytes read above serve just the completeness
    // check.
    const int handle = mimi_add_music(BaseName(path).c_str());
    // Known accepts handles below this count, so the script must number pieces 0, 1, 2 and on.
    // After two loads, 0 and 1 pass while 2 and -1 are ignored.
    if (handle >= 0)
        ++musics;
    return handle;
}

void WebMusic::Start(int handle, int playType)
{
    if (Known(handle))
        mimi_music_start(handle, playType == PlayLoop ? 1 : 0);
}

void WebMusic::Halt(int handle)
{
    if (Known(handle))
        mimi_music_halt(handle);
}

void WebMusic::SetVolume(int volume) { mimi_music_volume(MixerGain(volume)); }

} // namespace Platform
