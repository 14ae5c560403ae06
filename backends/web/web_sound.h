// Sound effects of the browser backend: WAV files decoded here, played by web_sound.js through Web
// Audio (the context the music shares).
#pragma once

#include "platform/arguments.h"

namespace Platform {

// A volume (0..255) as a Web Audio gain, in the volume steps of the desktop's mixer.
inline double MixerGain(int volume) { return MixerVolume(volume) / static_cast<double>(VolumeSteps); }

class WebSound {
public:
    // Opens the page's audio context (without one the game is silent, and says nothing).
    void Open();
    void Close();

    int Load(const char* path, int buffers);
    void SetVolume(int volume, int handle);
    void Start(int handle, int playType, int fromStart);
    void Stop(int handle);

private:
    bool Known(int handle) const { return handle >= 0 && handle < sounds; }

    bool open = false;
    int sounds = 0;
};

} // namespace Platform
