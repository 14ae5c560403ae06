// The six sound effects, synthesised from sines and filtered noise. Same code, same bytes.
#include "assetgen.h"
#include "audio/wav_writer.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace Assetgen {

namespace {

constexpr double TwoPi = 2.0 * std::numbers::pi;

std::vector<float> Silence(double seconds) { return std::vector<float>(std::size_t(seconds * SoundRate), 0.0f); }

// Our own generator, so the noise is the same on every compiler and library.
struct Noise {
    std::uint32_t state;
    float Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return float(state) / 2147483648.0f - 1.0f;
    }
};

// Chamberlin state-variable filter: band-pass or low-pass output, cutoff may move per sample.
struct Filter {
    double low = 0, band = 0;
    double Step(double in, double cutoff, double q)
    {
        const double f = 2.0 * std::sin(std::numbers::pi * std::min(cutoff, SoundRate / 6.0) / SoundRate);
        low += f * band;
        const double high = in - low - band / q;
        band += f * high;
        return band;
    }
};

// A sine partial with an instant-ish attack and exponential decay, added onto out from start.
void AddPartial(std::vector<float>& out, double start, double freq, double amp, double decay, double attack = 0.002)
{
    const std::size_t first = std::size_t(start * SoundRate);
    for (std::size_t i = first; i < out.size(); ++i) {
        const double t = double(i - first) / SoundRate;
        const double env = std::min(1.0, t / attack) * std::exp(-t / decay);
        out[i] += float(amp * env * std::sin(TwoPi * freq * t));
    }
}

// Menu tick: a small wooden knock, a high partial and a breath of noise, over in 50 ms.
std::vector<float> KeyTick()
{
    std::vector<float> out = Silence(0.07);
    AddPartial(out, 0.0, 1760.0, 0.7, 0.010, 0.0005);
    AddPartial(out, 0.0, 2637.0, 0.3, 0.006, 0.0005);
    Noise noise{0x1234567u};
    Filter filter;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / SoundRate;
        out[i] += float(0.4 * std::exp(-t / 0.004) * filter.Step(noise.Next(), 3500.0, 1.5));
    }
    return out;
}

// Start bell: a handbell on B5 with the inharmonic partials of a real bell, ringing out.
std::vector<float> StartBell()
{
    std::vector<float> out = Silence(0.95);
    const double b = 987.77;
    const struct {
        double ratio, amp, decay;
    } partials[] = {
        {0.50, 0.35, 0.60}, {1.00, 1.00, 0.45}, {1.19, 0.45, 0.30}, {1.50, 0.30, 0.25},
        {2.00, 0.40, 0.20}, {2.74, 0.20, 0.12}, {3.00, 0.15, 0.10}, {4.07, 0.08, 0.06},
    };
    for (const auto& p : partials)
        AddPartial(out, 0.0, b * p.ratio, p.amp, p.decay);
    // a second, softer strike a moment later, as a bell swung twice
    for (const auto& p : partials)
        AddPartial(out, 0.16, b * p.ratio * 1.0005, p.amp * 0.5, p.decay);
    return out;
}

// Knock-out coin: two bright chime notes a fourth apart (B6 then E7), each a sine with a touch of
// octave, short enough to be heard hundreds of times without tiring.
std::vector<float> Coin()
{
    std::vector<float> out = Silence(0.42);
    AddPartial(out, 0.0, 1975.5, 0.55, 0.05);
    AddPartial(out, 0.0, 3951.1, 0.10, 0.03);
    AddPartial(out, 0.065, 2637.0, 0.75, 0.13);
    AddPartial(out, 0.065, 5274.0, 0.12, 0.06);
    // the first note is damped when the second strikes
    const std::size_t cut = std::size_t(0.065 * SoundRate);
    for (std::size_t i = cut; i < out.size(); ++i) {
        const double t = double(i - cut) / SoundRate;
        const double first = 0.55 * std::exp(-(t + 0.065) / 0.05) * std::sin(TwoPi * 1975.5 * (t + 0.065));
        out[i] -= float(first * (1.0 - std::exp(-t / 0.01)));
    }
    return out;
}

// Swing: noise through a band-pass that snaps in and sweeps down as it dies: a whoosh whose
// loudest moment comes within a few hundredths of a second, as a staff cutting the air.
std::vector<float> Swing()
{
    std::vector<float> out = Silence(0.26);
    Noise noise{0xC0FFEEu};
    Filter first, second;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / SoundRate;
        const double cutoff = 700.0 + 2600.0 * std::exp(-t / 0.07);
        const double env = std::min(1.0, t / 0.018) * std::exp(-std::max(0.0, t - 0.018) / 0.06);
        const double band = second.Step(first.Step(noise.Next(), cutoff, 2.0), cutoff, 2.0);
        out[i] = float(env * band);
    }
    return out;
}

// Soft saturation: keeps the peaks down and the body dense.
double Saturate(double x, double drive) { return std::tanh(drive * x) / std::tanh(drive); }

// Crash: a drop landing hard but unharmed: a low thump for weight, and a puff of snow (noise
// between 300 Hz and 2 kHz) so it still reads on small speakers.
std::vector<float> Thud()
{
    std::vector<float> out = Silence(0.30);
    Noise noise{0xBADA55u};
    Filter puff, body;
    double phase = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / SoundRate;
        const double freq = 70.0 + 110.0 * std::exp(-t / 0.03);
        phase += TwoPi * freq / SoundRate;
        const double thump = 0.4 * std::exp(-t / 0.06) * std::sin(phase);
        const double snow = std::min(1.0, t / 0.004) * std::exp(-t / 0.05) *
                            puff.Step(body.Step(noise.Next(), 1400.0, 0.7), 700.0 + 600.0 * std::exp(-t / 0.04), 0.9);
        out[i] = float(thump + 3.6 * snow);
    }
    return out;
}

// Burst, the sound of a lost life: a hard pop that drops from a bright knock into the middle of
// the range, then a crunch of crackling snow that breaks up over half a second. Saturated so it
// carries more weight than any other sound at the same peak.
std::vector<float> Pop()
{
    std::vector<float> out = Silence(0.52);
    Noise noise{0x5EED5u};
    Noise grains{0xC4A0C4u};
    Filter crunch, crunch2, low;
    double phase = 0.0, grain = 1.0;
    std::size_t grainLeft = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / SoundRate;
        // the pop: a knock at 1.4 kHz falling to 420 Hz within a few hundredths of a second
        const double freq = 420.0 + 1000.0 * std::exp(-t / 0.018);
        phase += TwoPi * freq / SoundRate;
        const double pop = std::exp(-t / 0.06) * std::sin(phase) + 0.35 * std::exp(-t / 0.03) * std::sin(0.5 * phase);
        // the crunch: band-passed noise in grains of 2-7 ms, each at its own strength
        if (grainLeft == 0) {
            grainLeft = std::size_t(SoundRate * (0.002 + 0.005 * (grains.Next() * 0.5 + 0.5)));
            grain = 0.25 + 0.75 * std::fabs(grains.Next());
        }
        --grainLeft;
        const double centre = 600.0 + 1600.0 * std::exp(-t / 0.15);
        const double band = crunch2.Step(crunch.Step(noise.Next(), centre, 1.3), centre, 1.3);
        const double swell = std::min(1.0, t / 0.03) * std::exp(-std::max(0.0, t - 0.12) / 0.15);
        const double rumble = low.Step(noise.Next(), 260.0, 0.8) * std::exp(-t / 0.12);
        out[i] = float(Saturate(1.1 * pop + 2.4 * grain * swell * band + 0.6 * rumble, 2.2));
    }
    return out;
}

} // namespace

bool WriteSounds(const std::filesystem::path& soundDir)
{
    struct Effect {
        const char* name;
        std::vector<float> (*make)();
        double peakDb;
    };
    // Loudness by how much each matters: the burst that costs a life is the loudest in body (RMS)
    // yet peaks low enough to stay under -1 dBFS over the loudest music; the coin and the swing,
    // heard all the time, sit lowest.
    const Effect effects[] = {
        {"KeyboardD1@16.wav", KeyTick, -6.0}, {"BellB@11.wav", StartBell, -6.0}, {"coin03.wav", Coin, -8.0},
        {"swing32.wav", Swing, -8.0},         {"tm2_hit002.wav", Thud, -6.0},    {"crash26.wav", Pop, -8.0},
    };
    bool ok = true;
    for (const Effect& effect : effects)
        ok = WriteWav(soundDir / effect.name, effect.make(), effect.peakDb) && ok;
    return ok;
}

} // namespace Assetgen
