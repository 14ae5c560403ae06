// Sound effects and music of the SDL backend, on SDL2_mixer.
#pragma once

#include <memory>

namespace Platform {

class SdlAudio {
public:
    SdlAudio();
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Opens the audio device and the mixer (SDL's audio subsystem is started here). Without a usable
    // device the game runs silently: Open says so once on stderr and every later call still works.
    void Open();
    void Close();

    int LoadSound(const char* path, int buffers);
    void SetSoundVolume(int volume, int handle);
    void StartSound(int handle, int playType, int fromStart);
    void StopSound(int handle);

    int LoadMusicMem(const char* path);
    void StartMusic(int handle, int playType);
    void HaltMusic(int handle);
    void SetMusicVolume(int volume);
    // While the game waits in the background, music and effects hold where they are.
    void Pause(bool pause);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Platform
