// The desktop's music playback without a sound device: the game's own sequencer driving its
// synthesiser (backends/sdl/music_synth.h), as the desktop's audio hook drives it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace MusicRender {

struct Rendered {
    std::vector<std::int16_t> pcm; // interleaved stereo
    std::size_t period = 0;        // frames from the start to the end-of-track, where a loop starts again
};

// Plays the MIDI file `bytes` from its start on a fresh synthesiser at `sampleRate` as the desktop
// plays music: looping, or once with the last notes left to ring out; `extra` frames past the first
// end-of-track. False with a reason in `error` when no SoundFont loads or the sequencer cannot read
// the file.
bool RenderPlayback(const std::vector<std::uint8_t>& bytes, int sampleRate, bool loop, std::size_t extra, Rendered& out,
                    std::string& error);

} // namespace MusicRender
