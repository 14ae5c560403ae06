/*
 * Turns MIDI messages into samples: the sequencer sends events to the sink, which passes them to
 * FluidSynth, and Render then pulls the sound out. The sink's synth pointer is shared by all of
 * this and doubles as the open flag. Open must have succeeded before events are sent or Render,
 * ReleaseAll, Reset or Sounding is called, since none of them tests that pointer. Close returns
 * everything to the unopened state, so Open can be called again.
 */
#include "backends/sdl/music_synth.h"

#include "platform/file_read.h"

#include <fluidsynth.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace Platform {

namespace {

// FluidSynth's default gain (0.2) leaves General MIDI pieces far quieter than the effects.
constexpr double MusicGain = 0.45;

std::vector<std::string> SoundFontPaths()
{
    std::vector<std::string> paths;
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("SDL_SOUNDFONTS"); env && *env) {
        const std::string list = env;
        std::size_t start = 0;
        // The last name has no separator after it, so its stop is the list's size and start then
        // passes it, ending the loop. "a.sf2;;b.sf2" gives 0 to 5, an empty piece at 6 that is
        // skipped, then 7 to 12; start becomes 13.
        while (start <= list.size()) {
            std::size_t stop = list.find_first_of(";:", start);
            if (stop == std::string::npos)
                stop = list.size();
            if (stop > start)
                paths.push_back(list.substr(start, stop - start));
            start = stop + 1;
        }
    } else {
        paths.push_back(DebianSoundFont);
    }
    return paths;
}

void QuietFluidLog(int, const char*, void*) {}

class FluidSink : public MidiSink {
public:
    fluid_synth_t* synth = nullptr;

    void Send(const MidiEvent& e) override
    {
        // The low four bits are the channel, the high four the message: 0x93 is a note-on for
        // channel 3.
        const int channel = e.status & 0x0F;
        switch (e.status & 0xF0) {
        case 0x80: fluid_synth_noteoff(synth, channel, e.data1); break;
        case 0x90:
            // In MIDI a note-on with velocity 0 means note-off.
            if (e.data2)
                fluid_synth_noteon(synth, channel, e.data1, e.data2);
            else
                fluid_synth_noteoff(synth, channel, e.data1);
            break;
        case 0xA0: fluid_synth_key_pressure(synth, channel, e.data1, e.data2); break;
        case 0xB0: fluid_synth_cc(synth, channel, e.data1, e.data2); break;
        case 0xC0: fluid_synth_program_change(synth, channel, e.data1); break;
        case 0xD0: fluid_synth_channel_pressure(synth, channel, e.data1); break;
        // Two seven-bit halves, low one first: 0 and 64 give 8192, the centre.
        case 0xE0: fluid_synth_pitch_bend(synth, channel, e.data1 | e.data2 << 7); break;
        default: break;
        }
    }
    // Channel -1 means every channel.
    void EndOfPiece() override { fluid_synth_all_notes_off(synth, -1); }
};

} // namespace

struct MusicSynth::Impl {
    fluid_settings_t* settings = nullptr;
    FluidSink sink;
    std::string soundFonts;
};

MusicSynth::MusicSynth() : impl(std::make_unique<Impl>()) {}

MusicSynth::~MusicSynth() { Close(); }

bool MusicSynth::Open(int sampleRate)
{
    Close();
    fluid_set_log_function(FLUID_WARN, QuietFluidLog, nullptr);
    fluid_set_log_function(FLUID_INFO, QuietFluidLog, nullptr);
    fluid_set_log_function(FLUID_DBG, QuietFluidLog, nullptr);
    impl->settings = new_fluid_settings();
    if (!impl->settings)
        return false;
    fluid_settings_setnum(impl->settings, "synth.sample-rate", sampleRate);
    fluid_settings_setint(impl->settings, "synth.cpu-cores", 1);
    fluid_settings_setnum(impl->settings, "synth.gain", MusicGain);
    fluid_synth_t* synth = new_fluid_synth(impl->settings);
    impl->sink.synth = synth;
    int loaded = 0;
    if (synth)
        for (const std::string& path : SoundFontPaths())
            // Only regular files that are there: FluidSynth reports a missing one as an error on
            // stderr, and opens the file itself, so a FIFO or device in its place would hang it.
            if (IsRegularFile(path.c_str()) && fluid_synth_sfload(synth, path.c_str(), 1) != FLUID_FAILED) {
                ++loaded;
                impl->soundFonts += (impl->soundFonts.empty() ? "" : "; ") + path;
            }
    // Also reached when the synth could not be made; Close then frees the settings.
    if (loaded == 0) {
        Close();
        return false;
    }
    return true;
}

void MusicSynth::Close()
{
    // The synth goes first because it uses the settings until it is deleted.
    if (impl->sink.synth)
        delete_fluid_synth(impl->sink.synth);
    if (impl->settings)
        delete_fluid_settings(impl->settings);
    impl->sink.synth = nullptr;
    impl->settings = nullptr;
    impl->soundFonts.clear();
}

std::string MusicSynth::SoundFonts() const { return impl->soundFonts; }

std::string MusicSynth::SoundFontsLookedFor()
{
    std::string list;
    for (const std::string& path : SoundFontPaths())
        list += (list.empty() ? "" : ", ") + path;
    return list;
}

std::string MusicSynth::Version() { return fluid_version_str(); }

bool MusicSynth::IsOpen() const { return impl->sink.synth != nullptr; }

MidiSink& MusicSynth::Sink() { return impl->sink; }

void MusicSynth::Render(std::int16_t* stereo, int frames)
{
    // Left and right share one buffer, at offsets 0 and 1 with a stride of 2: frame 3 lands in
    // stereo[6] and stereo[7]. The buffer needs room for twice `frames` samples.
    fluid_synth_write_s16(impl->sink.synth, frames, stereo, 0, 2, stereo, 1, 2);
}

void MusicSynth::ReleaseAll() { fluid_synth_all_notes_off(impl->sink.synth, -1); }

void MusicSynth::Reset() { fluid_synth_system_reset(impl->sink.synth); }

bool MusicSynth::Sounding() const { return fluid_synth_get_active_voice_count(impl->sink.synth) > 0; }

} // namespace Platform
