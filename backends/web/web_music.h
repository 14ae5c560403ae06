// Music of the browser backend: the MIDI file is checked as on the desktop; what plays is the piece
// rendered from it at build time, which the page fetches and web_music.js decodes and loops.
#pragma once

namespace Platform {

class WebMusic {
public:
    // After WebSound's: the music plays on the audio context it makes at the first input.
    void Open();
    // Stops the piece playing (before WebSound closes the context).
    void Close();

    int Load(const char* path);
    void Start(int handle, int playType);
    void Halt(int handle);
    void SetVolume(int volume);

private:
    bool Known(int handle) const { return handle >= 0 && handle < musics; }

    bool open = false;
    int musics = 0;
};

} // namespace Platform
