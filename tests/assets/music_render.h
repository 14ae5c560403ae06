// Plays chosen tracks of a piece through FluidSynth with the SoundFont the game uses, offline, and
// measures the result.
#pragma once

#include "midi_file.h"

#include <string>
#include <vector>

typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;

namespace AssetTests {

// Both sides of a rendering (the synthesiser's chorus spreads some sounds between them).
struct Stereo {
    std::vector<float> left, right;
    std::size_t Size() const { return left.size(); }
};

class MusicRenderer {
public:
    // Gain and chorus as the game has them (some presets send much of their sound through the
    // chorus); the reverb, which moves levels by under a decibel, is left out as it costs most of
    // the time.
    MusicRenderer(int rate, double gain);
    ~MusicRenderer();
    MusicRenderer(const MusicRenderer&) = delete;
    MusicRenderer& operator=(const MusicRenderer&) = delete;

    bool Ready() const { return synth_ != nullptr; }
    const std::string& SoundFont() const { return soundFont_; }
    int Rate() const { return rate_; }

    // From the first tick to the end-of-track; only the tracks whose flag is set sound.
    Stereo Render(const MidiFile& midi, const std::vector<bool>& tracks);

private:
    int rate_;
    std::string soundFont_;
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
};

// Mean-square level in dB of both sides over samples [from, to) (a full-scale square wave = 0).
double LevelDb(const Stereo& sound, std::size_t from, std::size_t to);
// Samples [from, to), band-passed (fourth order) between low and high Hz.
Stereo BandPass(const Stereo& sound, std::size_t from, std::size_t to, int rate, double low, double high);
// Weighted as the ear hears loudness (the broadcast K curve), for comparing pieces.
Stereo KWeighted(const Stereo& sound, int rate);

} // namespace AssetTests
