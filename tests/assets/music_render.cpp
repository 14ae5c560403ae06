/*
 * Renders chosen tracks of a parsed MIDI file to float samples through FluidSynth, without an
 * audio device, and measures or filters the result. The constructor prepares one synthesiser with
 * a SoundFont; Render turns ticks into sample positions, then alternates between sending the
 * events that are due and writing audio up to the next one. The level and filter functions need
 * only a Stereo. Render needs Ready() to be true and the file to be Valid, as it uses the
 * synthesiser and divides by the division directly.
 */
#include "music_render.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>

namespace AssetTests {

namespace {

constexpr const char* GameSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

void Quiet(int, const char*, void*) {}

// One second-order section, direct form I, from normalised coefficients.
class Biquad {
public:
    Biquad(double b0, double b1, double b2, double a1, double a2) : b0_(b0), b1_(b1), b2_(b2), a1_(a1), a2_(a2) {}
    // Butterworth low- or high-pass.
    static Biquad Pass(int rate, double cutoff, bool high)
    {
        // alpha is sin(w) / 2Q with the Butterworth Q of 1/sqrt(2). The cutoff must lie between 0
        // and half the rate.
        const double w = 2 * std::numbers::pi * cutoff / rate, alpha = std::sin(w) / std::sqrt(2.0), c = std::cos(w);
        const double a0 = 1 + alpha, b0 = (high ? (1 + c) / 2 : (1 - c) / 2) / a0;
        return {b0, (high ? -(1 + c) : 1 - c) / a0, b0, -2 * c / a0, (1 - alpha) / a0};
    }
    double Step(double x)
    {
        const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_, x1_ = x, y2_ = y1_, y1_ = y;
        return y;
    }

private:
    double b0_, b1_, b2_, a1_, a2_, x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

Stereo Filter(const Stereo& sound, std::size_t from, std::size_t to, const std::vector<Biquad>& stages)
{
    // Only the end is clamped; from must not lie beyond it, because to - from is unsigned.
    to = std::min(to, sound.Size());
    Stereo out;
    for (auto [in, result] : {std::pair{&sound.left, &out.left}, std::pair{&sound.right, &out.right}}) {
        // Each side gets its own copy of the stages, so the right channel starts with empty
        // history instead of the left one's tail.
        std::vector<Biquad> side = stages;
        result->resize(to - from);
        for (std::size_t i = from; i < to; ++i) {
            double x = (*in)[i];
            for (Biquad& s : side)
                x = s.Step(x);
            (*result)[i - from] = float(x);
        }
    }
    return out;
}

} // namespace

MusicRenderer::MusicRenderer(int rate, double gain) : rate_(rate)
{
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
        fluid_set_log_function(level, Quiet, nullptr);
    settings_ = new_fluid_settings();
    fluid_settings_setnum(settings_, "synth.sample-rate", rate);
    fluid_settings_setnum(settings_, "synth.gain", gain);
    fluid_settings_setint(settings_, "synth.reverb.active", 0);
    fluid_settings_setint(settings_, "synth.cpu-cores", 1);
    soundFont_ = GameSoundFont;
    // Without the usual file FluidSynth's default SoundFont is tried. If none is configured the
    // path stays as it was, so SoundFont() still names what was looked for.
    if (!std::filesystem::exists(soundFont_)) {
        char* fallback = nullptr;
        if (fluid_settings_dupstr(settings_, "synth.default-soundfont", &fallback) == FLUID_OK && fallback)
            soundFont_ = fallback;
        fluid_free(fallback);
    }
    synth_ = new_fluid_synth(settings_);
    // A failed load drops the synthesiser, and that null pointer is what Ready() reports.
    if (synth_ && fluid_synth_sfload(synth_, soundFont_.c_str(), 1) == FLUID_FAILED) {
        delete_fluid_synth(synth_);
        synth_ = nullptr;
    }
}

MusicRenderer::~MusicRenderer()
{
    if (synth_)
        delete_fluid_synth(synth_);
    delete_fluid_settings(settings_);
}

Stereo MusicRenderer::Render(const MidiFile& midi, const std::vector<bool>& tracks)
{
    struct Timed {
        std::uint64_t sample;
        MidiEvent event;
    };
    // At 500000 us per quarter, division 480 and rate 11025 this is about 11.48, so tick 480 lands
    // on sample 5513 (5512.5 rounded).
    const double samplesPerTick = double(midi.tempo) / 1e6 / midi.division * rate_;
    std::vector<Timed> events;
    for (std::size_t t = 0; t < midi.tracks.size(); ++t) {
        if (t >= tracks.size() || !tracks[t])
            continue;
        for (const MidiEvent& e : midi.tracks[t].events)
            events.push_back({std::uint64_t(std::llround(double(e.tick) * samplesPerTick)), e});
    }
    // Events were gathered track by track; a stable sort keeps that order within one sample, so a
    // program change written before a note still precedes it.
    std::stable_sort(events.begin(), events.end(), [](const Timed& a, const Timed& b) { return a.sample < b.sample; });
    // The length comes from the file's end, not from the chosen tracks, so solo renderings of one
    // piece have equal sizes and can be summed.
    const std::size_t total = std::size_t(std::llround(double(midi.End()) * samplesPerTick));
    Stereo out{std::vector<float>(total), std::vector<float>(total)};
    // Clears notes and controllers left by the previous Render on this synthesiser.
    fluid_synth_system_reset(synth_);
    std::size_t at = 0, next = 0;
    while (at < total) {
        for (; next < events.size() && events[next].sample <= at; ++next) {
            const MidiEvent& e = events[next].event;
            const int ch = e.status & 0x0F;
            switch (e.status & 0xF0) {
            case 0x80: fluid_synth_noteoff(synth_, ch, e.data1); break;
            case 0x90:
                e.data2 ? fluid_synth_noteon(synth_, ch, e.data1, e.data2) : fluid_synth_noteoff(synth_, ch, e.data1);
                break;
            case 0xB0: fluid_synth_cc(synth_, ch, e.data1, e.data2); break;
            case 0xC0: fluid_synth_program_change(synth_, ch, e.data1); break;
            // The bend is 14 bits, low seven first: data1 = 0 and data2 = 64 give 8192, the
            // centre.
            case 0xE0: fluid_synth_pitch_bend(synth_, ch, e.data1 | e.data2 << 7); break;
            default: break;
            }
        }
        // Events up to `at` have been sent, so the next one lies strictly later and each pass
        // advances by at least one sample. A gap of 10000 is written as 4096, 4096 and 1808.
        std::size_t until = next < events.size() ? std::min<std::size_t>(events[next].sample, total) : total;
        const std::size_t step = std::min<std::size_t>(until - at, 4096);
        fluid_synth_write_float(synth_, int(step), out.left.data() + at, 0, 1, out.right.data() + at, 0, 1);
        at += step;
    }
    return out;
}

double LevelDb(const Stereo& sound, std::size_t from, std::size_t to)
{
    to = std::min(to, sound.Size());
    double sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += double(sound.left[i]) * sound.left[i] + double(sound.right[i]) * sound.right[i];
    // Silence and an empty range give -200 instead of minus infinity, so differences between
    // levels stay finite. A full-scale sine has mean 0.5, about -3 dB.
    const double mean = to > from ? sum / double(2 * (to - from)) : 0;
    return mean > 0 ? 10 * std::log10(mean) : -200.0;
}

Stereo BandPass(const Stereo& sound, std::size_t from, std::size_t to, int rate, double low, double high)
{
    // Two equal second-order sections per edge make each slope fourth order; the level at either
    // corner is about 6 dB down.
    return Filter(sound, from, to,
                  {Biquad::Pass(rate, low, true), Biquad::Pass(rate, low, true), Biquad::Pass(rate, high, false),
                   Biquad::Pass(rate, high, false)});
}

// The two stages of the broadcast loudness weighting: a high shelf of +4 dB above about 1.7 kHz
// (the head's effect) and a high-pass under about 38 Hz.
Stereo KWeighted(const Stereo& sound, int rate)
{
    const double pi = std::numbers::pi;
    double k = std::tan(pi * 1681.974450955533 / rate), q = 0.7071752369554196;
    const double vh = std::pow(10.0, 3.999843853973347 / 20), vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1 + k / q + k * k;
    // At zero frequency the coefficients give a gain of 1, at half the rate a gain of vh, about
    // 1.58.
    const Biquad shelf((vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
                       2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0);
    k = std::tan(pi * 38.13547087602444 / rate), q = 0.5003270373238773;
    a0 = 1 + k / q + k * k;
    const Biquad highPass(1, -2, 1, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0);
    return Filter(sound, 0, sound.Size(), {shelf, highPass});
}

} // namespace AssetTests
