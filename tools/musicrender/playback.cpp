/*
 * Renders a MIDI song to PCM in steps: the sequencer advances into the synthesiser's sink, then
 * the synthesiser renders as many frames as that advance returned.
 */
#include "playback.h"

#include "formats/midi_sequencer.h"
#include "formats/midi_song.h"
#include "backends/sdl/music_synth.h"

#include <algorithm>

namespace MusicRender {

bool RenderPlayback(const std::vector<std::uint8_t>& bytes, int sampleRate, bool loop, std::size_t extra, Rendered& out,
                    std::string& error)
{
    Platform::MusicSynth synth;
    // Both failure returns come before `out` is touched, so it keeps its old contents.
    if (!synth.Open(sampleRate)) {
        error = "no SoundFont loads (install timgm6mb-soundfont, or name one in SDL_SOUNDFONTS)";
        return false;
    }
    Platform::MidiSong song;
    if (!Platform::ParseMidiSong(bytes.data(), bytes.size(), song)) {
        error = "not a MIDI file the game can play";
        return false;
    }
    Platform::MidiSequencer sequencer(song, sampleRate, loop);
    out.period = sequencer.LoopFrames();
    const std::size_t total = out.period + extra;
    out.pcm.assign(2 * total, 0);
    for (std::size_t done = 0; done < total;) {
        // Capped by the frames still missing, so the last step can't write past the buffer.
        const int most = int(std::min<std::size_t>(total - done, Platform::MusicSynth::RenderFrames));
        const int step = sequencer.Advance(most, synth.Sink());
        // Uses `step`, not `most`, to keep the sound in time with the sequencer.
        synth.Render(out.pcm.data() + 2 * done, step);
        done += std::size_t(step);
    }
    return true;
}

} // namespace MusicRender
