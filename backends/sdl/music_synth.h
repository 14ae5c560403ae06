// The game's music synthesiser: FluidSynth with a General MIDI SoundFont, played by the MIDI
// sequencer. The desktop's audio hook renders through it, and so does the build tool that renders
// the music for the browser (tools/musicrender), so both sound alike. FluidSynth stays inside.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "formats/midi_sequencer.h"

namespace Platform {

// Debian's General MIDI SoundFont (timgm6mb-soundfont).
constexpr const char* DebianSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

class MusicSynth {
public:
    // Frames rendered per call at most: the sequencer is advanced in pieces of this size.
    static constexpr int RenderFrames = 512;

    MusicSynth();
    ~MusicSynth();
    MusicSynth(const MusicSynth&) = delete;
    MusicSynth& operator=(const MusicSynth&) = delete;

    // Sets FluidSynth up at `sampleRate` with every SoundFont that loads: those SDL_SOUNDFONTS names
    // (separated by ';', SDL2_mixer's convention, or ':'), else Debian's. False when none loads.
    bool Open(int sampleRate);
    void Close();
    bool IsOpen() const;
    // The SoundFonts loaded, separated by "; ".
    std::string SoundFonts() const;
    // Where Open looks: the files named in SDL_SOUNDFONTS, or Debian's.
    static std::string SoundFontsLookedFor();
    // FluidSynth's version, "2.3.1".
    static std::string Version();

    // Where the sequencer plays into: its messages, and at the end of a piece every sounding note
    // released (they ring out).
    MidiSink& Sink();
    // The next `frames` frames, interleaved stereo.
    void Render(std::int16_t* stereo, int frames);
    // Releases every sounding note; they ring out.
    void ReleaseAll();
    // Silences everything and sets every channel back to its defaults, for a new piece.
    void Reset();
    // Whether any note still sounds (or rings out).
    bool Sounding() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace Platform
